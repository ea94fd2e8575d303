# The two commands of the README, and a few helpers.
BUILD ?= build
RELEASE ?= build-release
JOBS ?= $(shell nproc)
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
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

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

# The unit suites (all but e2e) under AddressSanitizer and UBSan in build-asan/; any finding
# fails its suite. Leaks of libraries are listed in tests/sanitizer/lsan.supp; the gl suites
# run without the leak check: Mesa's software driver leaves a few bytes behind when it is
# unloaded, where the checker can no longer name them.
SANITIZE ?= build-asan
sanitize: deps
	cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKS_ASAN=ON \
	  -DKS_LINE_DEBUG_INFO=ON $(CMAKE_OPTIONS)
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp && \
	  ctest --output-on-failure -j $(JOBS) -LE 'e2e|gl' && \
	  ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -L gl

clean:
	rm -rf $(BUILD) $(RELEASE) build-fuzz $(SANITIZE)
