#include "son.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <cstring>

namespace plateforme {

namespace {

// SDL opens libasound itself; without a card it prints "ALSA lib ..." lines.
void alsa_muet(const char*, int, const char*, int, const char*, ...) {}

// The image's length as its RIFF header gives it (chunk size + 8).
std::uint32_t longueur_riff(const std::uint8_t* image) {
    if (std::memcmp(image, "RIFF", 4) != 0) return 0;
    std::uint32_t taille = std::uint32_t(image[4]) | std::uint32_t(image[5]) << 8 |
                           std::uint32_t(image[6]) << 16 | std::uint32_t(image[7]) << 24;
    return taille > 0xFFFFFFFFu - 8 ? 0 : taille + 8;
}

// Plays the decoded samples; SDL is initialised for the audio subsystem.
void jouer(const std::uint8_t* image, std::uint32_t longueur) {
    SDL_AudioSpec spec{};
    Uint8* echantillons = nullptr;
    Uint32 octets = 0;
    SDL_RWops* flux = SDL_RWFromConstMem(image, static_cast<int>(longueur));
    if (flux == nullptr) return;
    if (SDL_LoadWAV_RW(flux, 1, &spec, &echantillons, &octets) == nullptr) return;

    // SDL picks a 4096-sample buffer, which would end the call ~170 ms late.
    spec.samples = 256;
    SDL_AudioSpec obtenu{};
    SDL_AudioDeviceID peripherique = SDL_OpenAudioDevice(nullptr, 0, &spec, &obtenu, 0);
    if (peripherique != 0) {
        if (SDL_QueueAudio(peripherique, echantillons, octets) == 0) {
            const int bloc = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
            const Uint32 duree_ms = bloc > 0 && spec.freq > 0
                                        ? Uint32(std::uint64_t(octets) * 1000 / (Uint32(bloc) * Uint32(spec.freq)))
                                        : 0;
            const Uint32 periode_ms = Uint32(obtenu.samples) * 1000 / Uint32(obtenu.freq > 0 ? obtenu.freq : 1) + 1;
            // A stalled driver must not hold the window for ever.
            const Uint64 limite = SDL_GetTicks64() + 2 * Uint64(duree_ms) + 1000;
            SDL_PauseAudioDevice(peripherique, 0);
            while (SDL_GetQueuedAudioSize(peripherique) > 0 && SDL_GetTicks64() < limite) SDL_Delay(1);
            // The last buffer taken from the queue is still being heard.
            SDL_Delay(periode_ms);
        }
        SDL_CloseAudioDevice(peripherique);
    }
    SDL_FreeWAV(echantillons);
}

}  // namespace

void jouer_wav(const std::uint8_t* image) {
    if (image == nullptr) return;
    const std::uint32_t longueur = longueur_riff(image);
    if (longueur == 0 || longueur > 0x7FFFFFFF) return;

    snd_lib_error_set_handler(alsa_muet);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    jouer(image, longueur);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace plateforme
