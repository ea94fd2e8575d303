# The two commands of the README, and a few helpers.
BUILD ?= build
RELEASE ?= build-release
JOBS ?= $(shell nproc)
# ctest's slots: two a processor. An end-to-end scenario mostly waits for its game's fades and
# timers and keeps a third of a processor busy, so two to a processor fill them
# (tests/e2e/CMakeLists.txt).
TEST_JOBS ?= $(shell expr $(JOBS) \* 2)
# More cmake options for build/, e.g. CI's -DKS_LINE_DEBUG_INFO=ON.
CMAKE_OPTIONS ?=

.PHONY: play test deps build build-release e2e bench clean fuzz sanitize

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS)

build-release: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target game

play: build-release
	./$(RELEASE)/game

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

e2e: build
	cd $(BUILD) && ctest --output-on-failure -L e2e

bench: deps
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS)
	for b in $(RELEASE)/bench/*_bench; do $$b; done

# The libFuzzer targets (clang, ASan, UBSan) in build-fuzz/, each run for FUZZ_TIME seconds;
# FUZZ_TARGETS names some of them (default: all).
FUZZ_TIME ?= 60
FUZZ_TARGETS ?=
fuzz: deps
	bash scripts/fuzz.sh $(FUZZ_TIME) $(FUZZ_TARGETS)

# The unit suites (all but e2e) under AddressSanitizer and UBSan in build-asan/, built with
# warnings as errors, then one e2e scenario there (SANITIZE_E2E: the replays, where mini-games
# start and a scene is played to its end) with the instrumented game; any finding fails its
# test. Leaks that are a library's own are listed in tests/sanitizer/lsan.supp. The game runs
# about half again as slow there: the scenario's time limits are doubled.
SANITIZE ?= build-asan
SANITIZE_E2E ?= collectors
sanitize: deps
	cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKS_ASAN=ON \
	  -DKS_LINE_DEBUG_INFO=ON -DKS_WERROR=ON $(CMAKE_OPTIONS)
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp && \
	  ctest --output-on-failure -j $(JOBS) -LE e2e && \
	  KS_E2E_PACE=2 ctest --output-on-failure -R '^e2e_($(SANITIZE_E2E))$$'

clean:
	rm -rf $(BUILD) $(RELEASE) build-fuzz $(SANITIZE)
