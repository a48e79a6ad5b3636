# The two commands a newcomer needs: `make run` and `make test`.
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)
DEMO_DIR   ?= run/demo

.PHONY: run test build deps clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Start Kestrin in a fresh copy of the demo directory, the stand-ins first on PATH.
run: build
	@scripts/make-demo $(BUILD) $(DEMO_DIR)
	@cd $(DEMO_DIR) && PATH="$(CURDIR)/$(BUILD)/outside:$$PATH" "$(CURDIR)/$(BUILD)/kestrin"

# Build with AddressSanitizer and UBSan and run every test.
test: deps
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) run
