#include "base/loader_messages.h"

namespace vell {

std::array<std::string, kLoaderMessageCount> LoaderMessages;

const char kBuiltInCorruptText[] =
    "The setup files are corrupted. Please obtain a new copy of the program.";

}  // namespace vell
