// Standard output written apart for a live input: a reader that stopped never holds the caller up, what
// waits stays under its bound (the oldest texts dropped and counted), and what the reader takes later is the
// newest, in order.
#include "platform/sortie_differee.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

TEST(SortieDifferee, LecteurArreteBorneEtPlusRecentsGardes) {
    int tube[2];
    ASSERT_EQ(::pipe2(tube, O_CLOEXEC), 0);
    ::fcntl(tube[1], F_SETPIPE_SZ, 4096);
    std::size_t abandonnes = 0;
    {
        plateforme::SortieDifferee s("essai : ", 8192, tube[1]);
        const auto debut = std::chrono::steady_clock::now();
        for (int k = 0; k < 1000; ++k) {
            std::string l = "ligne " + std::to_string(k) + " " + std::string(90, 'x') + "\n";
            ASSERT_TRUE(s.ecrire(std::move(l)));
        }
        EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(5));  // never waited on the pipe
        abandonnes = s.abandonnes();
        // The reader comes back: it gets what was kept, the last line among it.
        ::fcntl(tube[0], F_SETFL, O_NONBLOCK);
        std::string lu;
        for (int n = 0; n < 200 && lu.find("ligne 999 ") == std::string::npos; ++n) {
            char b[65536];
            const ssize_t k = ::read(tube[0], b, sizeof b);
            if (k > 0) lu.append(b, static_cast<std::size_t>(k));
            else ::usleep(10000);
        }
        EXPECT_NE(lu.find("ligne 999 "), std::string::npos);
        EXPECT_LT(lu.find("ligne 998 "), lu.find("ligne 999 "));
        s.finir(1000);
    }
    // 100 KB written, at most 8 KB waiting and 4 KB in the pipe at a time: most were dropped.
    EXPECT_GT(abandonnes, 800u);
    EXPECT_LT(abandonnes, 1000u);
    ::close(tube[0]);
    ::close(tube[1]);
}

}  // namespace
