// Playback of a WAV image: what SDL's disk driver receives is exactly the
// samples that the data chunk declares, and nothing is played or printed
// when the image or the driver is unusable.
#include "capture_son.h"
#include "fichiers_essai.h"
#include "platform/son.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void mettre32(std::vector<std::uint8_t>& v, std::size_t p, std::uint32_t x) {
    for (int k = 0; k < 4; ++k) v[p + k] = static_cast<std::uint8_t>(x >> (8 * k));
}

// Our 58-byte header (18-byte format chunk, fact chunk), `declares` samples
// declared, `presents` sample bytes after the header.
std::vector<std::uint8_t> image(std::uint32_t declares, std::uint32_t presents) {
    std::vector<std::uint8_t> v(58 + presents + 64, 0);
    const char* ids[] = {"RIFF", "WAVE", "fmt ", "fact", "data"};
    const std::size_t places[] = {0, 8, 12, 38, 50};
    for (int k = 0; k < 5; ++k) std::copy(ids[k], ids[k] + 4, v.begin() + places[k]);
    mettre32(v, 4, declares + 50);
    mettre32(v, 16, 18);
    v[20] = 1;  // PCM
    v[22] = 1;  // mono
    mettre32(v, 24, 24000);
    mettre32(v, 28, 24000);
    v[32] = 1;
    v[34] = 8;
    mettre32(v, 42, 4);
    mettre32(v, 46, declares);
    mettre32(v, 54, declares);
    for (std::uint32_t n = 0; n < presents; ++n) v[58 + n] = static_cast<std::uint8_t>((n * 7 + 3) % 255);
    // The bytes behind the declared samples must not be heard.
    for (std::uint32_t n = declares; n < presents; ++n) v[58 + n] = 0x11;
    return v;
}

class Son : public testing::Test {
protected:
    void SetUp() override {
        std::string nom = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(nom.begin(), nom.end(), '/', '_');
        dossier_ = fs::temp_directory_path() / ("son-" + std::to_string(::getpid()) + "-" + nom);
        fs::remove_all(dossier_);
        fs::create_directories(dossier_);
        capture_ = dossier_ / "capture.raw";
        ::setenv("SDL_DISKAUDIOFILE", capture_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("SDL_DISKAUDIOFILE");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        fs::remove_all(dossier_);
    }
    fs::path dossier_;
    fs::path capture_;
};

struct Taille {
    std::uint32_t declares, presents;
};
void PrintTo(const Taille& t, std::ostream* os) { *os << t.declares << " déclarés, " << t.presents << " présents"; }

class SonJoue : public Son, public testing::WithParamInterface<Taille> {};

TEST_P(SonJoue, LeDisqueRecoitLesEchantillonsDeclares) {
    const auto [declares, presents] = GetParam();
    const auto wav = image(declares, presents);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    plateforme::jouer_wav(wav.data());

    // Read once the call has returned: the playback is over by then.
    const auto joue = tests_son::sans_silence_initiale(essais::lire_fichier(capture_).value_or(essais::Octets{}));
    ASSERT_GE(joue.size(), declares);
    EXPECT_TRUE(std::equal(joue.begin(), joue.begin() + declares, wav.begin() + 58));
    for (std::size_t n = declares; n < joue.size(); ++n) ASSERT_EQ(joue[n], 0x80) << "after the samples, at " << n;
    // The device closes within a few 256-sample buffers of the end (eight
    // leave room for a loaded machine), not after the 4096-sample buffers SDL
    // would pick, which give at least one whole buffer of silence.
    EXPECT_LT(joue.size(), declares + 8 * 256u);
}

INSTANTIATE_TEST_SUITE_P(Tailles, SonJoue,
                         testing::Values(Taille{14619, 14620},  // the generator's image
                                         Taille{1000, 1000}, Taille{300, 4000}),
                         [](const auto& info) {
                             return "declares_" + std::to_string(info.param.declares) + "_presents_" +
                                    std::to_string(info.param.presents);
                         });

// Stopped once a tenth of a second of a ten-second image has been heard: the call returns with what was heard
// being the image's first samples, and the rest never reaches the device.
TEST_F(Son, ArretCoupeLaLecture) {
    const std::uint32_t declares = 240000;
    const auto wav = image(declares, declares);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    std::atomic<bool> arret{false};
    std::thread arreteur([&] {
        std::error_code ec;
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(fs::exists(capture_, ec) && fs::file_size(capture_, ec) > 2400 && !ec) &&
               std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        arret = true;
    });
    plateforme::jouer_wav(wav.data(), arret);
    arreteur.join();
    const auto joue = tests_son::sans_silence_initiale(essais::lire_fichier(capture_).value_or(essais::Octets{}));
    ASSERT_GT(joue.size(), 0u);
    EXPECT_LT(joue.size(), declares / 2);
    const auto n = std::min<std::size_t>(joue.size(), declares);
    std::size_t fin = 0;  // the samples heard, then at most the silence of the device's last buffers
    while (fin < n && joue[fin] == wav[58 + fin]) ++fin;
    EXPECT_GT(fin, 2400u);
    for (std::size_t k = fin; k < joue.size(); ++k) ASSERT_EQ(joue[k], 0x80) << "after the cut, at " << k;
}

TEST_F(Son, RienNEstJoueNiEcritSansImageValide) {
    auto casse = image(1000, 1000);
    casse[20] = 0x55;  // no known format tag
    std::vector<std::uint8_t> pas_riff(2000, 0x42);
    struct Cas {
        const char* nom;
        const std::uint8_t* image;
    };
    const Cas cas[] = {
        {"sans image", nullptr},
        {"pas RIFF", pas_riff.data()},
        {"format inconnu", casse.data()},
    };
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        fs::remove(capture_);
        testing::internal::CaptureStderr();
        plateforme::jouer_wav(c.image);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(fs::exists(capture_));
    }
}

// A driver that cannot open returns at once and prints nothing, neither SDL
// nor libasound. ALSA is tried only where there is no sound card, so that
// nothing is heard.
TEST_F(Son, PiloteInutilisableMuet) {
    const auto bonne = image(1000, 1000);
    std::vector<const char*> pilotes = {"aucun"};
    if (!fs::exists("/dev/snd")) pilotes.push_back("alsa");
    for (const char* pilote : pilotes) {
        SCOPED_TRACE(pilote);
        ::setenv("SDL_AUDIODRIVER", pilote, 1);
        testing::internal::CaptureStderr();
        plateforme::jouer_wav(bonne.data());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

}  // namespace
