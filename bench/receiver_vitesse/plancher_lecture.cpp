// The read floor: a program that links libsndfile alone, reads a file as 16-bit samples and prints their sum.
// With --version it prints libsndfile's version and stops, the start-up of such a program.
//   plancher_lecture FICHIER | --version
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage : plancher_lecture FICHIER | --version\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", sf_version_string());
        return 0;
    }
    SF_INFO info{};
    SNDFILE* f = sf_open(argv[1], SFM_READ, &info);
    if (f == nullptr) {
        std::fprintf(stderr, "plancher_lecture : %s : %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    std::vector<short> bloc(4096 * static_cast<std::size_t>(info.channels));
    std::int64_t somme = 0;
    sf_count_t n;
    while ((n = sf_readf_short(f, bloc.data(), 4096)) > 0)
        for (sf_count_t k = 0; k < n * info.channels; ++k) somme += bloc[static_cast<std::size_t>(k)];
    sf_close(f);
    std::printf("%lld\n", static_cast<long long>(somme));
    return 0;
}
