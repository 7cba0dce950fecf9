# The two commands of the README: `make demo` and `make test`.
JOBS ?= $(shell nproc)
# Test processes spend much of their time waiting (cameras streaming at their frame rate, timeouts, the X server):
# twice as many run as there are cores, at most 8 more, so that the cores stay busy.
CTEST_JOBS ?= $(shell j=$(JOBS); t=$$((2 * j)); [ $$t -gt $$((j + 8)) ] && t=$$((j + 8)); echo $$t)

.PHONY: all test demo bench fuzz deps clean

# After a failed run, its failing cases once more at the end, where a cut log still shows them.
FAILED_CASES = $(CURDIR)/scripts/failed-cases Testing/Temporary/LastTest.log

all: demo

deps:
	scripts/install-deps

# Sanitizer build first (clang, which compiles the tests twice as fast as GCC), then the Release configuration that
# applications link (GCC, as `make demo`), each in its own folder. The sanitizer build's libraries carry line tables
# as their debug information (a sanitizer report still names function, file and line). The Release configuration
# compiles while the sanitizer tests run, at the lowest priority: it takes the processor time the tests leave idle
# (they wait on frame rates, timeouts and the X server) and what remains after them. Its output follows the tests'.
RELEASE_BUILD_LOG = build/test-release/build.log
test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=address,undefined \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZV_TEST_DEBUG_INFO=OFF \
		-DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only
	cmake -S . -B build/test-release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/test -j $(JOBS)
	nice -n 19 ninja -C build/test-release -j $(JOBS) >$(RELEASE_BUILD_LOG) 2>&1 & built=$$!; \
	cd build/test && ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure -j $(CTEST_JOBS) || { kill $$built; wait $$built; $(FAILED_CASES); exit 1; }; \
	wait $$built; status=$$?; cat $(CURDIR)/$(RELEASE_BUILD_LOG); exit $$status
	cd build/test-release && { ctest --output-on-failure -j $(CTEST_JOBS) || { $(FAILED_CASES); exit 1; }; }

demo: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF
	cmake --build build/release -j $(JOBS)
	cd build/release && env -u GENICAM_ROOT demo/zvDemo --frames 100 --format RGB888Packed --width 1920 --height 1080 --output acquire.png

bench: deps
	@if [ -x scripts/install-bench-deps ]; then scripts/install-bench-deps; fi
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do [ -x "$$b" ] && env -u GENICAM_ROOT "$$b"; done; true

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_FUZZ=ON -DZV_BUILD_TESTS=OFF
	cmake --build build/fuzz -j $(JOBS) --target fuzzers

clean:
	rm -rf build
