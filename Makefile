# The two commands a newcomer needs: `make run` and `make test`.
BUILD              ?= build
TEST_BUILD         ?= build-test
RELEASE_TEST_BUILD ?= build-release
JOBS               ?= $(shell nproc)
DEMO_DIR           ?= run/demo

FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 30
FUZZERS      ?= help_file key_decoder board_files field_mask command_line dos_paths telnet_stream pelko_files websocket_frames tls_handshake

.PHONY: run demo-reset test fuzz bench build deps run-deps clean install uninstall deb

# Everything the tests need; run-deps only what building and running need.
deps:
	@scripts/install-deps
run-deps:
	@scripts/install-deps run

# Only what runs: Kestrin, Pelko, the stand-ins and the help file; no tests.
build: run-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
	@scripts/quiet-build $(BUILD) -j $(JOBS) --target kestrin pelko list pkunzip help_file

# Start Kestrin in the demo directory (laid out on the first run, kept after that), our
# Pelko and the stand-ins first on PATH.
run: build
	@scripts/make-demo $(BUILD) $(DEMO_DIR)
	@cd $(DEMO_DIR) && PATH="$(CURDIR)/$(BUILD)/outside:$$PATH" "$(CURDIR)/$(BUILD)/kestrin"

# Lays the demo directory out afresh, as it was on the first run.
demo-reset: build
	@scripts/make-demo $(BUILD) $(DEMO_DIR) --reset

# Build with AddressSanitizer and UBSan and run every test, run the server tests on a release
# build too, replay every fuzz target's kept corpus, and check that no test left a process
# running: one line at the end sums it up.
test: deps
	@scripts/run-tests $(TEST_BUILD) $(RELEASE_TEST_BUILD) $(FUZZ_BUILD) $(JOBS)

# Each fuzz target for FUZZ_SECONDS from its kept corpus; FUZZ_SECONDS=0 only replays the corpus.
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DKESTRIN_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@for f in $(FUZZERS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$f tests/fuzz/corpus/$$f $(FUZZ_BUILD)/tmp/$$f; \
	  echo "$(if $(filter 0,$(FUZZ_SECONDS)),replaying the corpus of $$f,fuzzing $$f for $(FUZZ_SECONDS) s)"; \
	  TMPDIR=$(CURDIR)/$(FUZZ_BUILD)/tmp/$$f $(FUZZ_BUILD)/tests/fuzz/$${f}_fuzz $(if $(filter 0,$(FUZZ_SECONDS)),-runs=0,-max_total_time=$(FUZZ_SECONDS)) -max_len=8192 \
	    -artifact_prefix=$(CURDIR)/tests/fuzz/corpus/$$f/ \
	    $(CURDIR)/$(FUZZ_BUILD)/corpus/$$f $(CURDIR)/tests/fuzz/corpus/$$f >$(FUZZ_BUILD)/$$f.log 2>&1 \
	    || { tail -40 $(FUZZ_BUILD)/$$f.log; exit 1; }; \
	  tail -1 $(FUZZ_BUILD)/$$f.log; \
	done

# Install into PREFIX (default /usr/local; DESTDIR too, for a staged install), and take out
# again exactly what was installed, with the directories that held only it.
PREFIX        ?= /usr/local
INSTALL_BUILD ?= build-install
install: run-deps
	@cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@scripts/quiet-build $(INSTALL_BUILD) -j $(JOBS)
	@cmake --install $(INSTALL_BUILD) >/dev/null && echo "installed into $(DESTDIR)$(PREFIX)"
uninstall:
	@DESTDIR=$(DESTDIR) scripts/uninstall $(INSTALL_BUILD)/install_manifest.txt

# A Debian package of the same (CPack): installs with apt, removes cleanly, its dependencies declared.
DEB_BUILD ?= build-deb
deb: run-deps
	@cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@scripts/quiet-build $(DEB_BUILD) -j $(JOBS)
	@cd $(DEB_BUILD) && cpack -G DEB >/dev/null && echo "built $$(ls $(CURDIR)/$(DEB_BUILD)/*.deb)"

# The figures of bench/, on a release build with the test board and the benchmark programs.
BENCH_BUILD ?= build-bench
bench: deps
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@bench/run-all $(BENCH_BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(INSTALL_BUILD) $(DEB_BUILD) run
