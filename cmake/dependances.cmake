# The libraries found through pkg-config, once for the whole tree: libsndfile for the product, spandsp and
# libsamplerate for the tests and benchmarks (independent references, never linked into a program); libogg
# and libvorbis for the receiver's check of Ogg Vorbis headers before libsndfile opens them; FFTW (single
# precision) for the receiver window's spectrogram.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET GLOBAL sndfile)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET GLOBAL vorbis ogg)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET GLOBAL fftw3f)
pkg_check_modules(SPANDSP REQUIRED IMPORTED_TARGET GLOBAL spandsp)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET GLOBAL samplerate)
