# Quick start: `make demo` runs a shipped case with the results on the screen; `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local

.PHONY: all build test test-sanitize test-valgrind fuzz bench bench-estudio bench-python bench-campo \
	install demo clean setup-build setup-test web test-web web-screenshot setup-web setup-web-test python

all: build

# The guarded set-up step: installs what a need lacks when run as root, else prints the command.
setup-build:
	bash tools/setup build campo
setup-test:
	bash tools/setup build test python campo campo_test

# CMAKE_OPTIONS: what `make test` adds to the configuration (the tests and the Python module);
# `make demo` leaves the tests out, so that it needs only the build packages.
build: setup-build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS)
	cmake --build $(BUILD) -j $(JOBS)

setup-web:
	bash tools/setup build web
# The browser tests' puppeteer-core, from the lock file, when it is not installed yet.
setup-web-test: setup-web
	[ -f node_modules/puppeteer-core/package.json ] || npm ci --no-audit --no-fund

test: CMAKE_OPTIONS = -DPLOVEK_TESTS=ON -DPLOVEK_PYTHON=ON
test: setup-test build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The module plovek installed into a virtual environment that sees Debian's numpy and pytest,
# made once and reused, by pip through pyproject.toml and the project's CMake.
VENV = $(BUILD)/venv
python:
	bash tools/setup build python
	test -x $(VENV)/bin/python || /usr/bin/python3 -m venv --system-site-packages $(VENV)
	PLOVEK_CMAKE_BUILD=$(abspath $(BUILD))/pip $(VENV)/bin/python -m pip install --quiet --no-build-isolation --no-index .
	cd $(VENV) && bin/python -c 'import plovek; print("plovek:", plovek.__file__)'

# The whole suite again, every target built with the address and undefined-behaviour sanitizers.
test-sanitize: setup-test
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOVEK_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# One complete case under valgrind; any error it finds fails. The memory checker needs the
# program linked with the shared libraries (it is otherwise linked statically).
test-valgrind: setup-test
	cmake -S . -B build-valgrind -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLOVEK_STATIC=OFF
	cmake --build build-valgrind -j $(JOBS) --target plovek
	printf 'examples/cadena-9.dat\nNUL\n0\n' | valgrind -q --error-exitcode=1 --leak-check=full \
		--errors-for-leak-kinds=definite ./build-valgrind/plovek >/dev/null

# Every fuzz harness of tests/fuzz for FUZZ_SECONDS, from its checked-in seed corpus.
fuzz: setup-test
	cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DPLOVEK_FUZZ=ON -DPLOVEK_SANITIZE=ON
	cmake --build build-fuzz -j $(JOBS)
	set -e; for source in tests/fuzz/*-fuzz.cpp; do \
		name=$$(basename $$source .cpp); \
		mkdir -p build-fuzz/corpus/$$name build-fuzz/crashes; \
		./build-fuzz/$$name -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=build-fuzz/crashes/$$name- \
			build-fuzz/corpus/$$name tests/fuzz/corpus/$$name; \
	done

bench:
	bash bench/run

# The web page build/web/plovek.html: the engine compiled with Debian's emscripten (which finds
# its node-acorn through NODE_PATH) in its own build tree, embedded in one self-contained file.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
web: setup-web
	$(EMSCRIPTEN_ENV) emcmake cmake -S src/web -B build/web-cmake -DPLOVEK_PAGINA=$(CURDIR)/build/web/plovek.html
	$(EMSCRIPTEN_ENV) cmake --build build/web-cmake -j $(JOBS)

# The page in headless Chromium, against plovek-estudio on the same cases.
test-web: setup-web-test web build
	PLOVEK_PAGINA=$(CURDIR)/build/web/plovek.html PLOVEK_ESTUDIO=$(CURDIR)/$(BUILD)/plovek-estudio \
		node --test tests/web/*.test.mjs

# The README's picture of the page, docs/plovek-web.png; made only when asked for.
web-screenshot: setup-web-test web
	PLOVEK_PAGINA=build/web/plovek.html node tests/web/captura.mjs examples/cadena-graduada.toml docs/plovek-web.png

# A sweep of 100,000 cases with plovek-estudio against two Python peers, and the cost in n.
bench-estudio:
	bash bench/estudio-barrido

# The module's sweep against a numpy peer and its solve against scipy's, in the environment of
# `make python`.
bench-python: python
	bash tools/setup python_bench
	$(VENV)/bin/python bench/python-bench.py

# The field solve of a 13-disc string in 3-D against getdp on the same mesh, the axisymmetric
# string, and how time and memory grow with the mesh, built for speed in build-bench.
# BENCH_CAMPO: the mesh of the comparison and the finest of the growth ("media fina").
BENCH_CAMPO ?= media fina
bench-campo: setup-test
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-bench -j $(JOBS) --target campo-bench
	./build-bench/campo-bench $(BENCH_CAMPO)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The demonstration builds the programs alone: it needs no test framework.
demo: CMAKE_OPTIONS = -DPLOVEK_TESTS=OFF
demo: build
	./$(BUILD)/plovek < examples/demo-answers.txt
	./$(BUILD)/plovek-estudio examples/cadena-graduada.toml

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz build-bench build-valgrind build/web build/web-cmake
