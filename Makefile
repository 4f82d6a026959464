# make run    set up what is missing, build, start Tornivex
# make test   set up what is missing, build, run every test
# make bench  build and run the benchmarks
# make asan   the core tests built with AddressSanitizer and UBSan, in build-asan

BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test test-core test-ui test-e2e bench asan clean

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

# A separate build of the core and its tests under the sanitizers; any report
# fails the run.
ASAN_BUILD ?= build-asan
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
asan: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE)" -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target core_tests
	ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L core

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
