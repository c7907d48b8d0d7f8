#pragma once
// A complete small setup executable for tests: the fixture PE as loader, a
// pseudo-random engine of several chunks, two languages with all 207 texts.
// Each part can be changed before Build() to show one defect.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/pe/pe_image_fixture.h"
#include "toolkit/texts/message_writer.h"
#include "toolkit/writers/record_writer.h"
#include "toolkit/writers/setup_builder.h"

namespace vell {

inline std::vector<std::string> FixtureTexts(const std::string& language) {
  std::vector<std::string> texts(207);
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = language + " text " + std::to_string(i);
  texts[149] = "The setup files are corrupted. Please obtain a new copy of the program.";
  texts[152] = "This will install %1. Do you wish to continue?";
  return texts;
}

// Calls and jumps among bytes that do not compress, so that the engine
// block spans several chunks.
inline std::string FixtureEngine(size_t size = 20000) {
  std::string engine(size, '\0');
  uint32_t x = 12345;
  for (size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    engine[i] = (i % 64 == 0) ? '\xE8' : char(x >> 24);
  }
  return engine;
}

struct TSetupFixture {
  std::string Loader = TPeImageFixture().Make();
  std::string Engine = FixtureEngine();
  std::string FileData = "file data of the setup engine";
  TSetupHeaderInput Header{"Fixture App 1.0", 0, 0};
  std::vector<TLanguageInput> Languages{
      {"en", 0x0409, 0, BuildMessageData(FixtureTexts("en"))},
      {"de", 0x0407, 1252, BuildMessageData(FixtureTexts("de"))},
  };
  std::string Block2 = "block two, read only by the setup engine";

  TBuiltSetup Build() const {
    const std::string block1 = BuildSetupRecords(Header, Languages);
    return BuildSetup({Loader, Engine, FileData, block1, Block2, {}});
  }
};

}  // namespace vell
