# The front door: every target installs the missing Debian packages first.
#   make test        build and run the whole test suite
#   make play        build and play a demo: DEMO=folder (default the sample demo afterglow),
#                    ARGS="--windowed ..."
#   make test-asan   the test suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   make fuzz        build the libFuzzer targets (clang); make fuzz-run runs each for FUZZ_SECONDS,
#                    growing its corpus in build-fuzz/corpus-NAME from run to run
#   make format      format the sources; make format-check fails on unformatted sources
#   make check-layers  fails on an include that runs against the order of the layers
#   make bench       the release build's benchmarks, then their figures against the budgets
#   make bench-check the same, failing when a figure is over its budget
#   make bench-output  --benchmark, --capture and --video of the sample demo side by side
#   make dist        the bundle for a stock desktop: dist/lumo-player-VERSION-linux-x86_64.tar.gz, .zip
#   make deb         the Debian package: dist/lumo-player_VERSION_amd64.deb
#   make package-check  both, then the bundle run as nobody from a read-only folder and the
#                    package listed, linted (and installed and removed when root)
WERROR ?= OFF
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
DEMO ?= demos/afterglow
ARGS ?=
CMAKE_COMMON = -G Ninja -DLUMO_WERROR=$(WERROR)
SOURCE_DIRS = src tests bench tools
VERSION = $(shell awk '/^project/ {print $$3; exit}' CMakeLists.txt)

.PHONY: dist deb package-check deps build test test-asan bench bench-run bench-check bench-output fuzz fuzz-run play format format-check check-layers clean

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B build $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# LP_NUM_THREADS=0: llvmpipe draws on the calling thread, so the leak check at exit has no
# driver threads to stop. With them it now and then dies in its own tracer ("Tracer caught
# signal 11 ... LeakSanitizer has encountered a fatal error") and fails a test that passed.
test-asan: deps
	cmake -S . -B build-asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DLUMO_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
	  LP_NUM_THREADS=0 ctest --test-dir build-asan --output-on-failure -j $(JOBS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

fuzz-run: fuzz
	tools/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS) build-fuzz/corpus

bench-run: deps
	cmake -S . -B build-release $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS) --target lumo_bench
	build-release/bench/lumo_bench \
	  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
	  --benchmark_out=build-release/bench.json --benchmark_out_format=json $(BENCH_ARGS)

bench: bench-run
	tools/bench-check.py build-release/bench.json

bench-check: bench-run
	tools/bench-check.py --check build-release/bench.json

bench-output: build
	tools/bench-output.sh build/lumo-player $(DEMO)

play: build
	./build/lumo-player $(ARGS) $(DEMO)

format: deps
	find $(SOURCE_DIRS) -name '*.cpp' -o -name '*.h' | xargs -r clang-format -i

format-check: deps
	find $(SOURCE_DIRS) -name '*.cpp' -o -name '*.h' | xargs -r clang-format --dry-run --Werror

check-layers: deps
	tools/check-layers.py

clean:
	rm -rf build build-asan build-fuzz build-release dist

dist: build
	tools/make-dist.sh build $(VERSION) dist

deb: build
	cd build && cpack -G DEB

package-check: dist deb
	tests/packaging/check-bundle.sh dist/lumo-player-$(VERSION)-linux-x86_64.tar.gz
	tests/packaging/check-deb.sh dist/lumo-player_$(VERSION)_amd64.deb
