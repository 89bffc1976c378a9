# Build and test entry points. Each target installs the Debian packages that
# it needs when they are missing, so it works on a fresh Debian 12 machine.

BUILD     ?= build
SAN_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 120
# OFF: the entry points without the sanitizers, to measure the readers' rate
# (use another FUZZ_BUILD folder for it).
FUZZ_SANITIZE ?= ON
JOBS      ?= $(shell nproc)
CMAKE_FLAGS ?=
# Processes per headless test program in the first pass of `make test`
# (GoogleTest's sharding); 0 registers every test as a ctest test of its
# own, which `make build` does, so that `ctest -R` picks single tests.
TEST_SHARDS ?= 0
# Line tables only: backtraces keep their files and lines, and the debug
# information, a third of the optimised build's compile time, shrinks to a
# small part of it. -g for a build to step through variables.
RELWITHDEBINFO_FLAGS ?= -O2 -g1 -DNDEBUG
# The sanitizer pass: assertions on, light optimisation and line tables.
# Unoptimised code under AddressSanitizer runs the heavier geometry tests
# several times slower, and full debug information is most of the compile
# time; the reports keep their files and lines.
SANITIZE_FLAGS ?= -O1 -g1
# The test programs' own sources in `make build` and the sanitizer pass:
# -Og halves their compile time, most of each build's; the code under test
# keeps the flags above.
TEST_CODE_FLAGS ?= -Og

# ccache hits across clones in other folders, and with precompiled headers.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

# The sanitizers: any report fails the test that made it. The toolkit's own
# leaks (GTK, GLib, fontconfig, ... at start and exit) are named in the
# suppression file, each with its reason; nothing of ours is suppressed.
SAN_ENV = NO_AT_BRIDGE=1 ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/sanitizer/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps build run test test-sanitize bench fuzz fuzz-build fuzz-planted clean

all: build

deps:
	@sh tools/install-deps.sh build

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$(RELWITHDEBINFO_FLAGS)" -DBRONTAL_TEST_CODE_FLAGS="$(TEST_CODE_FLAGS)" \
	  -DBRONTAL_TEST_SHARDS=$(TEST_SHARDS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/designapp/brontal ]; then \
	  exec $(BUILD)/designapp/brontal; \
	else \
	  echo "The design program brontal is not built yet: everything else was built."; \
	fi

# Each window test starts an X display of its own (tools/own-display.sh),
# so the tests need no display around them and run side by side.
test: TEST_SHARDS = 4
test: build
	@sh tools/install-deps.sh test
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-sanitize

# Every test once more with AddressSanitizer and UndefinedBehaviorSanitizer,
# the window tests on displays of their own; only the test programs and
# what they need are built. A test that fails is run again, up to three
# times in all: the leak check's tracer at the end of an OpenGL window test
# now and then stops on a stale dynamic-TLS entry of the display driver
# ("Tracer caught signal 11") after the test itself passed; a fault that
# shows on every run still fails.
test-sanitize: deps
	@sh tools/install-deps.sh test
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRONTAL_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="$(SANITIZE_FLAGS)" -DBRONTAL_TEST_CODE_FLAGS="$(TEST_CODE_FLAGS)"
	$(SAN_ENV) cmake --build $(SAN_BUILD) -j $(JOBS) --target test_programs
	cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS) --repeat until-pass:3

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRONTAL_BENCH=ON -DBRONTAL_HEADLESS_ONLY=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/*_bench; do echo "== $$b"; $$b; done
	@sh tools/install-deps.sh bench
	cmake -S . -B $(BENCH_BUILD)-gui -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_BUILD)-gui -j $(JOBS) --target qap brontal
	@echo "== design program: start to main window"
	sh bench/design_start_bench.sh $(BENCH_BUILD)-gui/designapp/brontal
	@echo "== viewer: first frame and turn of a 10^6-facet mesh"
	sh bench/viewer_bench.sh $(BENCH_BUILD)-gui/viewer/qap $(BENCH_BUILD)-gui/viewer/bench-work $(BENCH_BUILD)/bench/viewer_iges_bench
	@echo "== performance devices: each with and without it, interleaved pairs"
	sh bench/devices_bench.sh $(BENCH_BUILD)/bench/stl_bench $(BENCH_BUILD)-gui/viewer/qap $(BENCH_BUILD)-gui/viewer/bench-work

# The libFuzzer entry points of the readers (fuzz/), built with clang++ in a
# folder of their own so that clang and g++ objects never mix; `make fuzz`
# runs each for FUZZ_SECONDS and reports what it found. Not part of `make test`.
fuzz-build: deps
	@sh tools/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DBRONTAL_FUZZ=ON -DBRONTAL_FUZZ_SANITIZE=$(FUZZ_SANITIZE) -DBRONTAL_HEADLESS_ONLY=ON -DBRONTAL_PCH=OFF \
	  -DBRONTAL_UNITY=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The check of the fuzz set-up: the archive entry point with a planted
# out-of-bounds read must find it within FUZZ_SECONDS, from the seeds alone.
fuzz-planted: fuzz-build
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target archive_planted_fuzz
	rm -rf $(FUZZ_BUILD)/fuzz/corpus/archive_planted_fuzz $(FUZZ_BUILD)/fuzz/findings/archive_planted_fuzz
	@if sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) archive_planted_fuzz; then \
	  echo "The planted out-of-bounds read was not found."; exit 1; \
	fi
	@if grep -q 'heap-buffer-overflow' $(FUZZ_BUILD)/fuzz/logs/archive_planted_fuzz.log && \
	    grep -q 'CPlantedFault::Serialize' $(FUZZ_BUILD)/fuzz/logs/archive_planted_fuzz.log; then \
	  echo "The planted out-of-bounds read was found."; \
	else \
	  echo "The run failed, but not at the planted fault: see $(FUZZ_BUILD)/fuzz/logs/archive_planted_fuzz.log"; exit 1; \
	fi

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
