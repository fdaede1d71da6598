// A complete model directory for tests: a small random-weight network that
// speaks the library's whole schema (36 span types, five or six global
// fields) beside small preprocessing files, so every path from a model
// directory to a release record runs without the trained model.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/network_artifact.hpp"
#include "preprocessing/fixture_models.hpp"
#include "quorvanite/vocabulary.hpp"

namespace quorvanite::test {

using GlobalFieldSpec = std::pair<std::string, std::vector<std::string>>;

// Every span type the library knows, in the order a trained network lists
// them: "O" (no span) first, so that type index 0 never makes a span.
inline std::vector<std::string> schemaSpanTypes() {
    std::vector<std::string> types = {"O"};
    for (int value = 1; value <= static_cast<int>(SpanType::seasonEpisodeMarker); ++value) {
        if (static_cast<SpanType>(value) == SpanType::outside) continue;
        types.emplace_back(spanTypeName(static_cast<SpanType>(value)));
    }
    return types;
}

inline std::vector<GlobalFieldSpec> schemaGlobalFields(bool withAnime = true) {
    std::vector<GlobalFieldSpec> fields = {
        {"content_kind",
         {"live_action_movie", "live_action_series", "animated_movie", "animated_series", "music",
          "book_document", "comic_manga", "software", "game", "other", "movie", "series"}},
        {"adult", {"false", "true"}},
        {"numbering_kind", {"season_episode", "absolute", "volume", "date", "none"}},
        {"pack_scope", {"single", "episode_batch", "volume", "season", "multi_season", "complete"}},
        {"special_kind", {"none", "ova", "special", "movie"}},
    };
    if (withAnime) fields.push_back({"anime", {"false", "true"}});
    return fields;
}

// Small enough to build and run in milliseconds.
inline NetworkShape tinyNetworkShape(bool withAnime = true) {
    NetworkShape shape;
    shape.convs = {{16, 3, 1.0f, 0}, {16, 3, 2.0f, 2}};
    shape.tokenChannels = 16;
    shape.layers = 1;
    shape.feedForward = 24;
    shape.maxPositions = 8;
    shape.spanTypes = schemaSpanTypes();
    shape.globalFields = schemaGlobalFields(withAnime);
    return shape;
}

// A model directory removed with the object. Without a network it holds
// only the four preprocessing files.
class TinyModel {
  public:
    explicit TinyModel(const NetworkShape& shape = tinyNetworkShape(), bool withNetwork = true) {
        testing::writeFixtureModel(dir_);
        if (withNetwork) writeNetwork(shape);
    }

    void writeNetwork(const NetworkShape& shape) const {
        networkArtifact(shape).write(file("segmenter.bin"));
    }

    std::string path() const { return dir_.path().string(); }
    std::string file(const std::string& name) const { return (dir_.path() / name).string(); }

  private:
    testing::TempDir dir_;
};

}  // namespace quorvanite::test
