# make run    set up what is missing, build, start Tornivex
# make test   set up what is missing, build, run every test
# make bench  build and run the benchmarks

BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test test-core test-ui test-e2e bench clean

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

# The real window driven through WebKitWebDriver under Xvfb.
test-e2e: build
	TORNIVEX_BINARY=$(abspath $(BUILD))/tornivex ./tests/e2e/run.sh

test: test-core test-ui
	$(MAKE) --no-print-directory test-e2e

bench: build
	./scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
