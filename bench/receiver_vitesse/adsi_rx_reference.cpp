// The reference receiver: spandsp's adsi_rx (ETSI caller ID, V.23) over a mono file read through libsndfile
// as 16-bit samples. Prints the number of messages it took.
//   adsi_rx_reference FICHIER
#include <sndfile.h>
#include <spandsp.h>

#include <cstdio>
#include <vector>

namespace {

void message_recu(void* compte, const uint8_t*, int) { ++*static_cast<int*>(compte); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage : adsi_rx_reference FICHIER\n");
        return 2;
    }
    SF_INFO info{};
    SNDFILE* f = sf_open(argv[1], SFM_READ, &info);
    if (f == nullptr || info.channels != 1) {
        std::fprintf(stderr, "adsi_rx_reference : %s : fichier mono illisible\n", argv[1]);
        return 1;
    }
    int messages = 0;
    adsi_rx_state_t* rx = adsi_rx_init(nullptr, ADSI_STANDARD_CLIP, message_recu, &messages);
    std::vector<int16_t> bloc(4096);
    sf_count_t n;
    while ((n = sf_readf_short(f, bloc.data(), 4096)) > 0) adsi_rx(rx, bloc.data(), static_cast<int>(n));
    adsi_rx_free(rx);
    sf_close(f);
    std::printf("%d\n", messages);
    return 0;
}
