# Quick start: `make demo` runs a shipped case with the results on the screen; `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build test test-sanitize test-valgrind demo clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite again, every target built with the address and undefined-behaviour sanitizers.
test-sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOVEK_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# One complete case under valgrind; any error it finds fails.
test-valgrind: build
	printf 'examples/cadena-9.dat\nNUL\n0\n' | valgrind -q --error-exitcode=1 --leak-check=full \
		--errors-for-leak-kinds=definite ./$(BUILD)/plovek >/dev/null

demo: build
	./$(BUILD)/plovek < examples/demo-answers.txt

clean:
	rm -rf $(BUILD) build-sanitize
