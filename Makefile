# Set-up and test entry points; see README.md.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  ?= -G Ninja

.PHONY: all deps configure build check check-asan demo bench fuzz format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

check: build
	@cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300

check-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTESNAV_SANITIZE=ON > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest -j $(JOBS) --output-on-failure --timeout 600

format:
	@scripts/install-deps clang-format
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i --style=file

demo: build
	@if [ -x scripts/demo ]; then scripts/demo $(BUILD); else echo "demo: the print road is not built yet"; exit 1; fi

bench: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTESNAV_BENCH=ON > /dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@if [ -x scripts/bench ]; then scripts/bench $(BUILD); else echo "bench: no benchmarks yet"; fi

fuzz: deps
	@if [ -x scripts/fuzz ]; then scripts/fuzz; else echo "fuzz: no fuzz targets yet"; fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
