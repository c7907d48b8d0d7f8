#pragma once
// What kind of PE file an input is, for the builder's checks of its
// inputs: an engine Windows can start, a loader as it was built.

#include <cstdint>
#include <string>

#include "toolkit/pe/pe_resources.h"

namespace vell {

// Raises EBuildError unless `image` is a program Windows can start as a
// 32-bit process: PE32 for i386, an executable image, not a DLL.
void CheckExecutableImage(const TImageBytes& image);

// The end of the image in the file: the headers and every section's raw
// data. Bytes after it are no part of the program (an overlay: appended
// data or a signature). Raises EBuildError unless `image` is a PE32 image.
uint64_t PeImageEnd(const TImageBytes& image);

// Raises EBuildError unless `image` is a loader as it was built: an
// executable image with its 44-byte resource 11111, nothing after its
// image and no certificate table. A setup that vellpack built, or a signed
// loader, is named as such. Returns where the offset table lies.
TPeResourceLocation CheckLoaderImage(const TImageBytes& image);

}  // namespace vell
