#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace client {

// Sprite-sheet packing settings for the external packing tool. Data only: the packing run is an
// authoring-time step this client does not carry out.
struct TexturePackerConfig {
  enum class Format : std::int32_t {
    Unspecified = 0,
    Tk2d = 1,    // the sprite-collection format of a 2D toolkit
    Engine = 2,  // the engine's own sprite-sheet data
  };
  struct Variant {
    std::string name;
    float scale = 1;
  };

  std::string inputFolder;
  std::string templateFile;
  std::string outputTextureFile;
  std::string outputDataFile;
  Format format = Format::Unspecified;
  std::vector<Variant> variants;
  bool forceIdenticalLayout = false;
  std::vector<std::string> extraArguments;
};

struct TexturePackerConfigAsset {
  TexturePackerConfig config;
};

struct SpritesheetsGeneratorConfig {
  std::string outputPath;
  std::string inputPath;
  std::string texturePackerTemplate;
  std::vector<TexturePackerConfig::Variant> variants;
  TexturePackerConfig::Format format = TexturePackerConfig::Format::Unspecified;
};

struct TexturePackerHelper {
  // The setting that names where the packing tool's executable path is found.
  static constexpr const char* TEXTURE_PACKER_EXECUTABLE_PATH = "TEXTURE_PACKER_EXECUTABLE_PATH";
  struct TexturePackerResult {
    std::int32_t exitCode = 0;
    std::string stdOut;
    std::string stdErr;
  };
};

// A preset that selects textures by name.
struct TexturePreprocessorRegexpPresetData {
  std::vector<std::string> regexps;
};

}  // namespace client
