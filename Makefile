# The front door. Every target installs what is missing first, so each works on a fresh machine.
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)
# The libraries of the end-to-end export benchmark; 100000 on request (it takes a while).
BENCH_SIZES ?= 1000,10000

.PHONY: all deps build test portable sanitize bench demo app fuzz package format clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

test: build
	ctest --preset debug -j $(JOBS)

# The nearest this machine comes to Apple's toolchain: clang 19 with libc++ 19 (no experimental
# library) builds and tests everything but the window, and clang 19 with libstdc++ builds and tests
# everything, the window included. On macOS Apple clang with libc++ is what `make test` uses.
portable:
ifeq ($(shell uname -s),Darwin)
	$(MAKE) test
else
	@scripts/install-deps.sh portable
	cmake --preset libcxx
	cmake --build --preset libcxx -j $(JOBS)
	ctest --preset libcxx -j $(JOBS)
	cmake --preset clang
	cmake --build --preset clang -j $(JOBS)
	ctest --preset clang -j $(JOBS)
endif

sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	scripts/run-benchmarks.sh build/bench
	scripts/bench-export.py --build build/bench --sizes $(BENCH_SIZES) --jobs $(JOBS)

# Builds only the exporter and the stand-in host, quietly; the configure and build log shows on failure.
demo: deps
	@JOBS=$(JOBS) scripts/demo.sh --preset debug

app: build
	scripts/run-app.sh build/debug

# --fresh: when a build tree's cache names another compiler (clang 14 built the fuzzers before),
# CMake starts it over without the preset's other settings.
fuzz:
	@scripts/install-deps.sh portable
	cmake --preset fuzz --fresh
	cmake --build --preset fuzz -j $(JOBS)
	scripts/run-fuzzers.sh build/fuzz

# A release build of what ships: on macOS the signed DMG (the window application with ombel-export),
# elsewhere an archive of ombel-export and the stand-in host. Signing and notarisation take their
# identity and credentials from these variables (see the README's "Building on a Mac").
export OMBEL_SIGN_IDENTITY OMBEL_NOTARY_PROFILE OMBEL_NOTARY_APPLE_ID OMBEL_NOTARY_TEAM_ID OMBEL_NOTARY_PASSWORD
package: deps
	cmake --preset package $(if $(filter Darwin,$(shell uname -s)),,-DOMBEL_BUILD_APP=OFF)
	cmake --build --preset package -j $(JOBS)
	scripts/package.sh build/package

format:
	git ls-files '*.h' '*.cpp' '*.mm' | xargs clang-format -i

clean:
	rm -rf build
