# The two everyday commands: `make demo` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Seeds for the shuffled whole-binary runs of `make test`; empty: one random seed per binary.
SEEDS ?=

.PHONY: all deps configure build build-demo demo test bench format format-check clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DZELTO_WERROR=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The demo needs only the program; the tests and benchmarks are built by `make test` and `make bench`.
build-demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target zelto

# The demo's pictures of the screen go into one folder, named at the end of the run.
demo: build-demo
	@rm -rf $(BUILD)/snapshots
	@$(BUILD)/app/zelto demo --pretty --snapshots $(BUILD)/snapshots

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@JOBS=$(JOBS) scripts/run-shuffled $(BUILD) $(SEEDS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format-14 -i

# Fails, naming the files, when clang-format would change anything.
format-check:
	@git ls-files '*.h' '*.cpp' | xargs clang-format-14 --dry-run --Werror

clean:
	@rm -rf $(BUILD)
