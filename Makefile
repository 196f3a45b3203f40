# make run  - install what is missing, build, start the program in run/
# make test - install what is missing, build with sanitizers, run every test
# make bench - build the benchmarks (Release) and run them
# make check-readers - the exported files converted by LibreOffice (optional, needs libreoffice-calc)

JOBS ?= $(shell nproc)
CTEST_ARGS ?=
CMAKE_ARGS ?=
DEBUG_DIR := build/debug
RELEASE_DIR := build/release

.PHONY: run test deps build-debug build-release bench check-readers clean

deps:
	bash scripts/install-deps

build-release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOINTS_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

build-debug: deps
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPOINTS_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(DEBUG_DIR) -j $(JOBS)

run: build-release
	bash scripts/prepare-run $(RELEASE_DIR) run
	cd run && ../$(RELEASE_DIR)/points

test: build-debug
	cd $(DEBUG_DIR) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPOINTS_TESTS=OFF -DPOINTS_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bash scripts/run-bench build/bench

check-readers: build-debug
	bash scripts/check-readers $(DEBUG_DIR)

clean:
	rm -rf build
