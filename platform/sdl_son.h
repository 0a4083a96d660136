// SDL2 as playback and capture both reach it: the library is opened (dlopen of libSDL2-2.0.so.0) only when
// a sound input or output is first asked for, so that a run that neither plays nor records loads neither SDL
// nor what it pulls in (X11, Wayland, PulseAudio); its audio subsystem started with libasound's error lines
// silenced and SDL's own signal handlers left out; and the names of the devices of either side. Inside
// platform_son only: the SDL headers give the types, nothing is linked against SDL.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace plateforme {

// Every SDL function that playback and capture call.
#define CLIP_FONCTIONS_SDL(X)                                                                                      \
    X(SDL_ClearQueuedAudio)                                                                                        \
    X(SDL_CloseAudioDevice)                                                                                        \
    X(SDL_Delay)                                                                                                   \
    X(SDL_DequeueAudio)                                                                                            \
    X(SDL_FreeWAV)                                                                                                 \
    X(SDL_GetAudioDeviceName)                                                                                      \
    X(SDL_GetAudioDeviceSpec)                                                                                      \
    X(SDL_GetAudioDeviceStatus)                                                                                    \
    X(SDL_GetDefaultAudioInfo)                                                                                     \
    X(SDL_GetError)                                                                                                \
    X(SDL_GetNumAudioDevices)                                                                                      \
    X(SDL_GetQueuedAudioSize)                                                                                      \
    X(SDL_GetTicks64)                                                                                              \
    X(SDL_InitSubSystem)                                                                                           \
    X(SDL_LoadWAV_RW)                                                                                              \
    X(SDL_OpenAudioDevice)                                                                                         \
    X(SDL_PauseAudioDevice)                                                                                        \
    X(SDL_QueueAudio)                                                                                              \
    X(SDL_QuitSubSystem)                                                                                           \
    X(SDL_RWFromConstMem)                                                                                          \
    X(SDL_SetHint)                                                                                                 \
    X(SDL_free)

// The loaded functions, each under its SDL name.
struct FonctionsSdl {
#define CLIP_MEMBRE_SDL(nom) decltype(&::nom) nom = nullptr;
    CLIP_FONCTIONS_SDL(CLIP_MEMBRE_SDL)
#undef CLIP_MEMBRE_SDL
};

// SDL, opened on the first call and kept for the process's life; nullptr when the library or one of its
// functions is missing, with the reason in French in `raison`.
const FonctionsSdl* sdl(std::string* raison = nullptr);

// SDL_InitSubSystem(SDL_INIT_AUDIO) once SDL is loaded, nullptr when either failed (with the reason in
// `raison`, SDL's own when the start failed); each success is matched by fin_son_sdl().
const FonctionsSdl* demarrer_son_sdl(std::string* raison = nullptr);
void fin_son_sdl();

// The devices SDL offers for playback (capture false) or capture.
std::vector<std::string> noms_peripheriques(bool capture);

}  // namespace plateforme
