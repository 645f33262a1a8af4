# The two commands of the README: `make run` and `make test`. Everything else is a helper of theirs.
JOBS ?= 2
ARGS ?=
BUILD := build
PREFIX ?= /usr/local
DESTDIR ?=
# clang and its runtime build the fuzz targets (libFuzzer); python3 runs `make mutants`.
DEBS := cmake ninja-build g++ pkg-config libgtest-dev libvterm-dev clang libclang-rt-14-dev python3 \
	libpcre2-dev libutf8proc-dev libeditorconfig-dev dpkg-dev
FUZZ_TARGETS := $(notdir $(basename $(wildcard tests/fuzz/fuzz_*.cc)))
FUZZ_SECONDS ?=
SOAK_KEYS ?=
SOAK_MINUTES ?=
SOAK_SEED ?=
SOAK_REPLAY ?=

.PHONY: run test deps build build-test test-asan tsan test-fuzz fuzz-long bench fuzz soak \
	mutants clean install deb

run: deps
	@cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOV_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)/release -j$(JOBS)
	$(BUILD)/release/tov $(ARGS)

build: deps
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOV_TESTS=OFF
	cmake --build $(BUILD)/release -j$(JOBS)

# tov, its help file in $(PREFIX)/share/tov and the man page; DESTDIR stages the tree elsewhere.
install: deps
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOV_TESTS=OFF \
	    -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD)/release -j$(JOBS)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)/release

# A Debian package, tov_VERSION_ARCH.deb, in this folder: install it with
# `apt-get install ./tov_*.deb`.
deb: deps
	cmake -S . -B $(BUILD)/deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOV_TESTS=OFF \
	    -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(BUILD)/deb -j$(JOBS)
	cd $(BUILD)/deb && cpack -G DEB
	cp $(BUILD)/deb/tov_*.deb .

# The suite: an optimised build with warnings as errors, then the same suite under the
# address, leak and undefined-behaviour sanitizers, then the fuzz targets.
test: deps
	cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOV_WERROR=ON
	cmake --build $(BUILD)/test -j$(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j$(JOBS)
	$(MAKE) test-asan
	$(MAKE) test-fuzz

# What lives until the program ends is freed at exit or named, with its reason, in
# tests/lsan.supp.
test-asan: deps
	cmake -S . -B $(BUILD)/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOV_SANITIZE=ON -DTOV_WERROR=ON
	cmake --build $(BUILD)/asan -j$(JOBS)
	cd $(BUILD)/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	    ctest --output-on-failure -j$(JOBS)

# ThreadSanitizer: the tests that start the keyboard thread, then the real program under random
# keys sent without pause (TSAN_KEYS of them, seed TSAN_SEED; a seed from the clock when empty,
# printed). Any report fails the run. Not part of `make test` (the build alone takes longer than
# the rest of the suite); run it before merging a change to threads, the key queue or the
# terminal's modes.
TSAN_KEYS ?= 20000
TSAN_SEED ?=
TSAN_UNIT := KeyQueue.*:Semaphore*:AppRun.*:FileSafety.*:JournalWriter.*
tsan: deps
	cmake -S . -B $(BUILD)/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOV_TSAN=ON -DTOV_WERROR=ON
	cmake --build $(BUILD)/tsan -j$(JOBS) --target tov tov_tests tov_e2e
	cd $(BUILD)/tsan && TSAN_OPTIONS=halt_on_error=1:exitcode=66 \
	    ./tov_tests --gtest_filter='$(TSAN_UNIT)'
	cd $(BUILD)/tsan && TSAN_OPTIONS=halt_on_error=1:exitcode=66 \
	    ./tov_e2e --gtest_filter='ExitE2E.*:ModesE2E.*:JournalE2E.*'
	cd $(BUILD)/tsan && TSAN_OPTIONS=halt_on_error=1:exitcode=66 TOV_RANDOM_KEYS=$(TSAN_KEYS) \
	    TOV_RANDOM_SEED=$(TSAN_SEED) ./tov_e2e --gtest_filter='RandomKeysE2E.*'

# Target-specific, so that it also reaches the deps run on bench's behalf.
bench: DEBS += libbenchmark-dev
bench: deps
	cmake -S . -B $(BUILD)/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOV_TESTS=OFF -DTOV_BENCH=ON
	cmake --build $(BUILD)/bench -j$(JOBS)
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

fuzz: deps
	CXX=clang++ cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTOV_TESTS=OFF -DTOV_FUZZ=ON
	cmake --build $(BUILD)/fuzz -j$(JOBS)

# Each fuzz target replays its saved inputs (tests/fuzz/corpus/<target>/), then searches for
# FUZZ_SECONDS more (5 in the suite, 20 minutes in fuzz-long), with the target's dictionary
# (tests/fuzz/dict/<target>.dict) when it has one. What it finds goes to the build folder,
# never into the tree; a crash prints the target's log and fails. fuzz-long prints each
# target's input count.
define run_fuzzers
	@for t in $(FUZZ_TARGETS); do \
	    mkdir -p $(BUILD)/fuzz/found/$$t; \
	    dict=; [ -f tests/fuzz/dict/$$t.dict ] && dict=-dict=tests/fuzz/dict/$$t.dict; \
	    echo "fuzzing $$t for $(1) s"; \
	    ./$(BUILD)/fuzz/$$t -max_total_time=$(1) -print_final_stats=1 $$dict \
	        -artifact_prefix=$(BUILD)/fuzz/ $(BUILD)/fuzz/found/$$t tests/fuzz/corpus/$$t \
	        >$(BUILD)/fuzz/$$t.log 2>&1 || { tail -n 40 $(BUILD)/fuzz/$$t.log; exit 1; }; \
	    $(2) \
	done
endef
test-fuzz: fuzz
	$(call run_fuzzers,$(or $(FUZZ_SECONDS),5),)

fuzz-long: fuzz
	$(call run_fuzzers,$(or $(FUZZ_SECONDS),1200),grep -h 'stat::number_of_executed_units' $(BUILD)/fuzz/$$t.log;)

# Random keys into the sanitizer build of tov in a pseudo-terminal, many short sessions (see
# tests/soak/soak.py): SOAK_KEYS or SOAK_MINUTES long (10,000 keys when neither is given),
# SOAK_SEED to repeat a run, SOAK_REPLAY=build/soak/fail-.../replay.json to play one failed
# session again. Each failure keeps its seed, keys, reports, stacks and screen in build/soak.
soak: deps
	cmake -S . -B $(BUILD)/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOV_SANITIZE=ON -DTOV_WERROR=ON
	cmake --build $(BUILD)/asan -j$(JOBS) --target tov
	python3 tests/soak/soak.py --tov $(BUILD)/asan/tov --out $(BUILD)/soak \
	    $(if $(SOAK_KEYS),--keys $(SOAK_KEYS)) $(if $(SOAK_MINUTES),--minutes $(SOAK_MINUTES)) \
	    $(if $(SOAK_SEED),--seed $(SOAK_SEED)) $(if $(SOAK_REPLAY),--replay $(SOAK_REPLAY))

# Plants each fault of tests/mutants/mutants.txt in a scratch copy, runs the suite, and names
# the faults it did not catch (MUTANTS="id ..." for some of them). Not part of `make test`.
mutants: deps
	python3 tests/mutants/run.py $(MUTANTS)

# Installs what the build needs and the machine lacks: as root with apt-get, otherwise it
# prints the command to run.
deps:
	@missing=""; \
	for p in $(DEBS); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	    if [ "$$(id -u)" = 0 ]; then \
	        echo "installing:$$missing"; \
	        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	    else \
	        echo "missing packages; run: sudo apt-get install -y$$missing"; exit 1; \
	    fi; \
	fi

clean:
	rm -rf $(BUILD)
