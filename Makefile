# Thin wrapper over CMake and CTest. `make run` and `make test` set everything up
# on a fresh Debian 12 machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: all deps configure build data run install uninstall deb test test-loaded test-release test-asan fuzz bench contact-sheet clean screenshots beat-plot review-sheet brightness brightness-table fuzz-long hostile-inputs

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOZIVI_BUILD_DATA=ON >/dev/null

$(ASAN_BUILD)/build.ninja: | deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDOZIVI_SANITIZE=ON \
	  -DDOZIVI_BUILD_DATA=OFF -DDOZIVI_DATA_DIR=$(CURDIR)/$(BUILD)/data >/dev/null

configure: deps $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The show's three data files alone, into $(BUILD)/data: each is made again
# only when what it is made from changed (the archive for images and meshes,
# the music for the score).
data: configure
	@cmake --build $(BUILD) --target show_data

run: build
	@scripts/with-display scripts/run-show $(BUILD)

# The programs, the data, the man pages, the desktop entry and icon, the README
# and the copyright under $(PREFIX) (DESTDIR as usual); uninstall removes what
# the last install put there, and the folders it leaves empty.
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	@scripts/uninstall $(BUILD)/install_manifest.txt $(DESTDIR)$(PREFIX)

# The Debian package, $(BUILD)/dozivi_VERSION_ARCH.deb, its dependencies from
# dpkg-shlibdeps; then lintian's verdict on it.
deb: build
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls dozivi_*.deb
	@lintian --fail-on error $(BUILD)/dozivi_*.deb

# The fuzz step and then both builds' suites; a failure in one does not hide
# what the others say, and any failure fails the whole.
test: build $(ASAN_BUILD)/build.ninja
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@status=0; JOBS=$(JOBS) scripts/run-fuzzers $(FUZZ_BUILD) || status=1; \
	  scripts/with-display scripts/run-tests $(BUILD) $(ASAN_BUILD) || status=1; exit $$status

# The suites of both builds while one busy process per core competes with
# them, as on a shared machine: they must give the same answer.
test-loaded: build $(ASAN_BUILD)/build.ninja
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@scripts/with-load scripts/with-display scripts/run-tests $(BUILD) $(ASAN_BUILD)

test-release: build
	@scripts/with-display scripts/run-tests $(BUILD)

test-asan: deps $(ASAN_BUILD)/build.ninja build
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@scripts/with-display scripts/run-tests $(ASAN_BUILD)

# Every libFuzzer target the clang build in $(FUZZ_BUILD) makes, the same way
# for the same commit: each one's kept failing inputs, its seeds and a fixed
# number of mutations from a fixed seed (scripts/run-fuzzers).
fuzz: deps
	@JOBS=$(JOBS) scripts/run-fuzzers $(FUZZ_BUILD)

# Open-ended: each target from a random seed to a million executions, or ten
# minutes for a slow one.
fuzz-long: deps
	@JOBS=$(JOBS) FUZZ_RUNS=1000000 FUZZ_SECONDS=600 scripts/run-fuzzers $(FUZZ_BUILD)

bench: build
	@scripts/with-display sh -c 'for b in $(BUILD)/bench/bench_*; do $$b; done; $(BUILD)/bench/show-fps; $(BUILD)/bench/reach-time; $(BUILD)/bench/held-frame; $(BUILD)/bench/loop-soak; $(BUILD)/bench/reload-time; $(BUILD)/bench/fill-floor; $(BUILD)/bench/capture-fps'

# Hostile inputs through the real show, stop signals at moments of its
# start-up, and hostile files renamed into place in development mode, with
# the frame times around each (docs/hostile-input.md). A few minutes.
hostile-inputs: build
	@cmake --build $(BUILD) --target planted-images swap-times
	@scripts/with-display sh -c 'python3 bench/hostile_inputs.py table $(BUILD) && \
	  python3 bench/hostile_inputs.py signals $(BUILD) && python3 bench/hostile_inputs.py reload $(BUILD)'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# One picture of every image in the show's archive and a lit view of every mesh.
contact-sheet: build
	@scripts/with-display $(BUILD)/tools/contact-sheet $(BUILD)/data/vorsel.zip $(BUILD)/contact-sheet.png
	@echo "wrote $(BUILD)/contact-sheet.png"

# A screenshot of each scene of the show, for the README.
screenshots: build
	@scripts/with-display scripts/screenshots $(BUILD) docs

# The show's energy and beat traced from the built music, for the README.
beat-plot: build
	@scripts/beat-plot $(BUILD) docs/beat.png

# Stills of the whole show every second at 1024x768, stepped as a capture is
# by default, at the frame rate the beat is tuned for, and contact sheets of
# twenty (build/review/sheet-*.png).
review-sheet: build
	@rm -rf $(BUILD)/review
	@cd $(BUILD)/data && SDL_AUDIODRIVER=dummy $(CURDIR)/scripts/with-display \
	  ../capture/dozivi-capture --stills $(CURDIR)/$(BUILD)/review --size 1024x768 --every 1

# Every frame's mean brightness over the whole stepped show at 1024x768 into
# $(BUILD)/brightness.txt ("time mean black"); the runs of frames above 220 of
# 255 and of black frames on the terminal.
brightness: build
	@cd $(BUILD)/data && SDL_AUDIODRIVER=dummy $(CURDIR)/scripts/with-display \
	  ../capture/show-meter >$(CURDIR)/$(BUILD)/brightness.txt

# The brightness of each scene from stills of the stepped show every half
# second at 512x384 ($(BUILD)/brightness-stills): mean, share of pure-black
# and of clipped pixels; the stretches over a third pure black, the stills
# that clip and the close's steadiness (docs/art-direction.md's budgets).
brightness-table: build
	@rm -rf $(BUILD)/brightness-stills
	@scripts/brightness-table $(BUILD) $(BUILD)/brightness-stills
