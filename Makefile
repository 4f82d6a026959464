# make run    set up what is missing, build, start Tornivex
# make test   set up what is missing, build, run every test
# make bench  build and run the benchmarks

BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test test-core test-ui bench clean

setup:
	./scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tornivex

test-core: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-ui: setup
	cd ui && npm test

test: test-core test-ui

bench: build
	./scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
