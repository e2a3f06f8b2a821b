# The two commands a newcomer needs: `make run` and `make test`.
.PHONY: all deps configure build test test-asan run clean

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

clean:
	rm -rf build build-asan
