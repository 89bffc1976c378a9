# Build and test entry points. Each target installs the Debian packages that
# it needs when they are missing, so it works on a fresh Debian 12 machine.

BUILD     ?= build
SAN_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
JOBS      ?= $(shell nproc)
CMAKE_FLAGS ?=

# ccache hits across clones in other folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: all deps build run test test-sanitize bench clean

all: build

deps:
	@sh tools/install-deps.sh build

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -x $(BUILD)/designapp/brontal ]; then \
	  exec $(BUILD)/designapp/brontal; \
	else \
	  echo "The design program brontal is not built yet: everything else was built."; \
	fi

test: build
	@sh tools/install-deps.sh test
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-sanitize

# The headless layers once more with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRONTAL_SANITIZE=ON -DBRONTAL_HEADLESS_ONLY=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRONTAL_BENCH=ON -DBRONTAL_HEADLESS_ONLY=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(BENCH_BUILD)
