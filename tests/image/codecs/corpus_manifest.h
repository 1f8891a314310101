#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vorlim::testing {

// One row of tests/corpora/MANIFEST.tsv.
struct CorpusRow {
    std::string path;  // relative to the corpora folder
    std::string format;
    std::string expected;         // valid, questionable or broken
    int width = -1, height = -1;  // as ImageMagick reads entry [0]; -1 when it failed
    std::string sha256;           // of ImageMagick's RGBA8 decode, or "-"
    std::string notes;
};

// Test output names the file, not the bytes of the record.
inline void PrintTo(const CorpusRow& row, std::ostream* out) {
    *out << row.path;
}

std::string corporaDir();
std::vector<CorpusRow> loadCorpusManifest();

}  // namespace vorlim::testing
