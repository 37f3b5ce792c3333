# The front door. Every target installs what is missing first, so each works on a fresh machine.
JOBS ?= $(shell nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)

.PHONY: all deps build test sanitize bench demo app fuzz package format clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

test: build
	ctest --preset debug -j $(JOBS)

sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	scripts/run-benchmarks.sh build/bench

# Builds only the exporter and the stand-in host, quietly; the configure and build log shows on failure.
demo: deps
	@JOBS=$(JOBS) scripts/demo.sh --preset debug

app: build
	scripts/run-app.sh build/debug

fuzz: deps
	cmake --preset fuzz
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
