# The two entry points of the README. Each installs what is missing first.
SHELL := /bin/bash
export CCACHE_MAXSIZE ?= 20G

.PHONY: deps build run test check-layers test-page test-asan test-tsan test-fuzz fuzz bench clean

deps:
	@bash scripts/install-deps

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release

run: build
	./build/release/tavrin

test: deps check-layers test-asan test-page test-tsan test-fuzz

# No file in src/ includes a header from a layer above its own.
check-layers:
	python3 scripts/check-layers

# The unit, integration and network-namespace suites under AddressSanitizer
# and UndefinedBehaviorSanitizer.
test-asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan

# The page's own tests and the end-to-end tests, on the debug build of the
# application. (`ctest --preset debug` after a full debug build runs every suite.)
test-page:
	cmake --preset debug >/dev/null
	cmake --build --preset page
	ctest --preset page -j $$(( $$(nproc) > 4 ? $$(nproc) : 4 ))

# The async toolkit, the channel engine and the tally sources under
# ThreadSanitizer.
test-tsan:
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan
	ctest --preset tsan

# Every fuzz target for 30 s under ASan/UBSan.
test-fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
	scripts/fuzz 30

# Every fuzz target for FUZZ_SECONDS each.
FUZZ_SECONDS ?= 120
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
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
