// Capture through SDL's disk driver, read late: what waits is bounded, the oldest samples dropped and counted,
// the newest kept.
#include "dossier_temporaire.h"

#include "platform/capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace {

TEST(Capture, LueEnRetardLesPlusAnciensPerdusEtComptes) {
    essais::DossierTemporaire d;
    const auto entree = d.chemin / "entree.raw";
    // 10 s of a ramp at 8000 Hz, mono, float: a sample's value tells where it was.
    std::vector<float> x(80000);
    for (std::size_t k = 0; k < x.size(); ++k) x[k] = static_cast<float>(k) / static_cast<float>(x.size());
    std::ofstream(entree, std::ios::binary).write(reinterpret_cast<const char*>(x.data()),
                                                   static_cast<std::streamsize>(x.size() * sizeof(float)));
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", entree.c_str(), 1);
    ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ::setenv("SDL_AUDIO_CHANNELS", "1", 1);
    plateforme::CaptureSon c;
    c.limiter(0.25);
    std::string raison;
    ASSERT_TRUE(c.ouvrir("", 8000, raison)) << raison;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // nothing read meanwhile
    std::vector<float> lu;
    const std::size_t n = c.lire(lu, 100);
    EXPECT_LE(n, 2000u + 256);  // the bound, and at most one device buffer more
    EXPECT_GT(n, 0u);
    EXPECT_GE(c.trames_perdues(), 4000);
    // What is kept is the newest: it follows what was dropped.
    EXPECT_GE(lu.front() * static_cast<float>(x.size()), static_cast<float>(c.trames_perdues()) - 1);
}

}  // namespace
