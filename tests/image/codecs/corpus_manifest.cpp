#include "corpus_manifest.h"

#include <fstream>
#include <sstream>

namespace vorlim::testing {

std::string corporaDir() {
    return VORLIM_CORPORA_DIR;
}

std::vector<CorpusRow> loadCorpusManifest() {
    std::ifstream in(corporaDir() + "/MANIFEST.tsv");
    std::vector<CorpusRow> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) f.push_back(cell);
        if (f.size() < 7) continue;
        CorpusRow row;
        row.path = f[0];
        row.format = f[1];
        row.expected = f[2];
        row.width = f[3] == "-" ? -1 : std::stoi(f[3]);
        row.height = f[4] == "-" ? -1 : std::stoi(f[4]);
        row.sha256 = f[5];
        row.notes = f[6];
        rows.push_back(row);
    }
    return rows;
}

}  // namespace vorlim::testing
