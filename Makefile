# The commands a newcomer needs: `make run`, `make run-flash` and `make test`.
.PHONY: all deps configure build test test-asan run run-flash clean

all: build

deps:
	@scripts/deps.sh

configure: deps
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default

test: build
	@QT_QPA_PLATFORM=offscreen ctest --preset default

test-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	@ctest --preset asan

run: build
	@scripts/run.sh

# Builds only what it runs: the updater and the simulator.
run-flash: configure
	@cmake --build --preset default --target ampflash ampsim
	@scripts/run-flash.sh

clean:
	rm -rf build build-asan
