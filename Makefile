# The two commands of the README, and a few helpers.
BUILD ?= build
RELEASE ?= build-release
JOBS ?= $(shell nproc)
# More cmake options for build/, e.g. CI's -DKS_LINE_DEBUG_INFO=ON.
CMAKE_OPTIONS ?=

.PHONY: play test deps build build-release e2e bench clean fuzz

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

clean:
	rm -rf $(BUILD) $(RELEASE) build-fuzz
