# The Debian package of both programs and both command-line tools, made by
# CPack from the install rules: cpack -G DEB in the build folder (or
# scripts/dev.sh paquet). Its dependencies come from the binaries
# (dpkg-shlibdeps), its version from the project.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${CLIP_PAQUET})
set(CPACK_PACKAGE_VERSION ${CMAKE_PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "caller-ID (CLIP) signal generator, analyser and receiver")
set(CPACK_PACKAGE_DESCRIPTION
"Tools for the caller-identification signal (CLIP) that a telephone
exchange sends before a call is answered, for people who test caller-ID
equipment and record or watch telephone lines.
 - Tavolin builds the 25-byte call set-up message from a date-time and a
   calling number, synthesises its 1200 bit/s V.23 FSK signal (24000 Hz,
   8-bit), plays it and saves it as a WAV file; tavolin-cli does the same
   from the command line.
 - tavolin-cli --norme makes the caller-ID signal of the common standards
   (ETSI V.23, Bellcore Bell 202 SDMF and MDMF, BT, NTT, the DTMF forms,
   TDD), the alert tone and call-waiting sequences, ringing and line
   reversal, for receiver test benches: any field, 8000 to 96000 Hz, WAV
   of 8, 16 or 24
   bits, float, A-law, mu-law or raw samples, with noise, tone and bit-rate
   offsets, DC, gain and wrong lengths or check bytes on purpose.
 - tavolin --normes is a test-bench window over the same options: it shows
   the bytes, the fields as a receiver reads them, the waveform and the
   equivalent command line, and sends the signal once or every few seconds.
 - Ostrevy opens a WAV file made by Tavolin, synchronises on the mark tone
   and the start bits, decodes the characters and shows them with their
   interpretation; ostrevy-cli prints the same as text or JSON.
 - ostrevy-cli --recepteur is a receiver for real line recordings: any
   file libsndfile reads, any rate and number of channels, or standard
   input, or a sound input live; it finds every V.23 (ETSI, BT, NTT),
   Bell 202, DTMF and TDD caller-ID burst and the alert tones, and prints
   their time, level, signal-to-noise ratio, bytes, check and fields, as
   text, JSON or JSON Lines, to a call log or a command of the user's.
 - Ostrevy's receiver window (ostrevy --recepteur) opens any line
   recording or listens to a sound input, shows its signal, spectrogram
   and every caller-ID burst in it, and plays or exports them.
The user interface and the manual pages are in French.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CLIP_REVISION_DEBIAN})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CLIP_MAINTENEUR}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL2 and libasound are opened with dlopen when sound is asked for: dpkg-shlibdeps cannot see them.
# SDL_GetDefaultAudioInfo, which the capture calls, is in SDL 2.24 and later.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.24), libasound2 (>= 1.0.27)")
# The font the windows are laid out with, and Qt's dialogs in French.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
