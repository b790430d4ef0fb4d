# Yardstar: the README's two commands are `make run` and `make test`.
BUILD      ?= build/release
TESTBUILD  ?= build/test
FUZZBUILD  ?= build/fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
RUN_ARGS   ?=

.PHONY: deps build run test bench fuzz clean

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: deps build
	$(BUILD)/apps/yardstar $(RUN_ARGS)

$(TESTBUILD)/build.ninja:
	cmake -S . -B $(TESTBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYS_SANITIZE=ON -DYS_BENCH=OFF

test: deps $(TESTBUILD)/build.ninja
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600

# Each fuzz target runs FUZZ_SECONDS from its seeds; what it finds stays in $(FUZZBUILD)/corpus.
fuzz: deps
	cmake -S fuzz -B $(FUZZBUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZBUILD) -j $(JOBS)
	@for t in ws_frame wire room_service; do fuzz/run.sh $(FUZZBUILD)/fuzz_$$t fuzz/seeds/$$t $(FUZZ_SECONDS) || exit 1; done

bench: deps build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
