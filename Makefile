# The two entry points of the README. Each installs what is missing first.
SHELL := /bin/bash
export CCACHE_MAXSIZE ?= 20G

.PHONY: deps build run test check-layers test-page test-asan test-tsan test-fuzz fuzz bench clean \
	build-asan build-page build-tsan build-fuzz run-asan run-page run-tsan run-fuzz

deps:
	@bash scripts/install-deps

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release

run: build
	./build/release/tavrin

# The stages one after another, but for the fuzz targets: held to 30 s each
# whatever they get, they run beside the page's tests (which wait more than
# they compute) at the lowest priority, each stage's output printed whole
# when it ends.
test: deps check-layers test-asan build-page build-fuzz
	$(MAKE) --no-print-directory -j2 --output-sync=target run-page run-fuzz
	$(MAKE) --no-print-directory test-tsan

# No file in src/ includes a header from a layer above its own.
check-layers:
	python3 scripts/check-layers

# Each stage alone: its build, then its run.
test-asan: build-asan
	$(MAKE) --no-print-directory run-asan
test-page: build-page
	$(MAKE) --no-print-directory run-page
test-tsan: build-tsan
	$(MAKE) --no-print-directory run-tsan
test-fuzz: build-fuzz
	$(MAKE) --no-print-directory run-fuzz

# The unit, integration and network-namespace suites under AddressSanitizer
# and UndefinedBehaviorSanitizer.
build-asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan
run-asan:
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan

# The page's own tests and the end-to-end tests, on the debug build of the
# application. (`ctest --preset debug` after a full debug build runs every suite.)
build-page:
	cmake --preset debug >/dev/null
	cmake --build --preset page
run-page:
	ctest --preset page -j $$(( $$(nproc) > 4 ? $$(nproc) : 4 ))

# The async toolkit, the channel engine and the tally sources under
# ThreadSanitizer.
build-tsan:
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan
run-tsan:
	ctest --preset tsan

# Every fuzz target for 30 s under ASan/UBSan, yielding to whatever else runs.
build-fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
run-fuzz:
	nice -n 19 scripts/fuzz 30

# Every fuzz target for FUZZ_SECONDS each.
FUZZ_SECONDS ?= 120
fuzz: deps build-fuzz
	scripts/fuzz $(FUZZ_SECONDS)

# Benchmarks against the loopback stand-ins; the scan benchmark needs root
# (it makes its own network namespaces).
bench: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench --target $(patsubst bench/%.cpp,bench_%,$(wildcard bench/*.cpp))
	status=0; for program in build/bench/bench_*; do $$program || status=1; done; exit $$status
	cmake --preset release >/dev/null
	cmake --build --preset release
	TAVRIN_EXE=build/release/tavrin node bench/ptz_latency.mjs
	XVFB=1 TAVRIN_EXE=build/release/tavrin TAVRIN_NDI_STAND_IN_DIR=build/bench/ndi-stand-in node bench/ndi_preview.mjs

clean:
	rm -rf build
