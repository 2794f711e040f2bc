// Writes the fuzz seeds that the model makes (fuzz_seeds.h) into the corpus
// folder given, fuzz/corpus/ of the source tree when the build's target
// fuzz_seeds runs it. Each seed's file is written whole; the seeds written by
// hand beside them are left as they are.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_seeds.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_fuzz_seeds CORPUS_FOLDER\n");
        return EXIT_FAILURE;
    }
    for (const models::Seed& seed : models::FuzzSeeds()) {
        const std::string path = std::string(argv[1]) + "/" + seed.path;
        std::FILE* const file = std::fopen(path.c_str(), "wb");
        const bool written = file != nullptr && std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), file) == seed.bytes.size();
        if (file == nullptr || std::fclose(file) != 0 || !written) {
            std::perror(path.c_str());
            return EXIT_FAILURE;
        }
    }
    return EXIT_SUCCESS;
}
