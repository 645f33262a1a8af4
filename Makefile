# The two commands of the README: `make run` and `make test`. Everything else is a helper of theirs.
JOBS ?= 2
ARGS ?=
BUILD := build
DEBS := cmake ninja-build g++ pkg-config libgtest-dev libvterm-dev

.PHONY: run test deps build build-test test-asan bench fuzz mutants clean

run: deps
	@cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOV_TESTS=OFF >/dev/null
	@cmake --build $(BUILD)/release -j$(JOBS)
	$(BUILD)/release/tov $(ARGS)

build: deps
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOV_TESTS=OFF
	cmake --build $(BUILD)/release -j$(JOBS)

# The suite: an optimised build with warnings as errors, then the same suite under the
# address and undefined-behaviour sanitizers.
test: deps
	cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOV_WERROR=ON
	cmake --build $(BUILD)/test -j$(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j$(JOBS)
	$(MAKE) test-asan

test-asan: deps
	cmake -S . -B $(BUILD)/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOV_SANITIZE=ON -DTOV_WERROR=ON
	cmake --build $(BUILD)/asan -j$(JOBS)
	cd $(BUILD)/asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j$(JOBS)

bench: deps
	cmake -S . -B $(BUILD)/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOV_TESTS=OFF -DTOV_BENCH=ON
	cmake --build $(BUILD)/bench -j$(JOBS)
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

fuzz: deps
	CXX=clang++ cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTOV_TESTS=OFF -DTOV_FUZZ=ON
	cmake --build $(BUILD)/fuzz -j$(JOBS)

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
