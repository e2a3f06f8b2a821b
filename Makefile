# The commands a newcomer needs: `make run`, `make run-flash` and `make test`.
.PHONY: all deps configure build build-clang test test-asan fuzz-smoke format-check format-cmake run run-flash \
	package clean

# Extra configuration for every build, e.g. CMAKE_ARGS=-DAMP_WERROR=ON (as CI does).
CMAKE_ARGS ?=

all: build

deps:
	@scripts/deps.sh

configure: deps
	@cmake --preset default $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build --preset default

# The four programs with every library they use (the Qt shell included), compiled with clang as
# well: the warnings clang alone gives. The tests are built and run with g++ only.
build-clang: deps
	@cmake --preset clang $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset clang --target ampdesk ampflash ampctl ampsim

test: build
	@QT_QPA_PLATFORM=offscreen ctest --preset default

test-asan: deps
	@cmake --preset asan $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan

# Every fuzzer for a short fixed number of inputs from its seed corpus.
fuzz-smoke: deps
	@cmake --preset fuzz $(CMAKE_ARGS) >/dev/null
	@cmake --build --preset fuzz
	@scripts/fuzz-smoke.sh

# The committed .clang-format holds for every C++ file, .cmake-format.yaml for every CMake file.
CMAKE_FILES = git ls-files 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake'
format-check: deps
	@git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror
	@$(CMAKE_FILES) | xargs cmake-format --check || \
	  { echo "format-check: CMake files differ from cmake-format (make format-cmake)" >&2; exit 1; }

# Rewrites every CMake file in place as cmake-format lays it out.
format-cmake: deps
	@$(CMAKE_FILES) | xargs cmake-format -i

# Builds only what it runs: the control application and the simulator.
run: configure
	@cmake --build --preset default --target ampdesk ampsim
	@scripts/run.sh

# Builds only what it runs: the updater and the simulator.
run-flash: configure
	@cmake --build --preset default --target ampflash ampsim
	@scripts/run-flash.sh

# The Debian package (build/ampdesk_VERSION_ARCH.deb): all four programs, menu entries, icons,
# manual pages.
package: build
	@cmake --build --preset default --target package

clean:
	rm -rf build build-clang build-asan build-fuzz
