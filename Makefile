# The two commands of this project: `make run` and `make test`.
BUILD     ?= build
ASAN      ?= build-asan
JOBS      ?= $(shell nproc)
BUILD_PKG := cmake make g++ qt6-base-dev libqt6sql6-sqlite libsqlite3-dev sqlite3 fonts-liberation2
BENCH_PKG := libjpeg-turbo-progs libvips-tools

.PHONY: run test build packages bench artwork

packages:
	@scripts/ensure-packages.sh $(BUILD_PKG)

build: packages
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

# The program runs in the repository root, where images/ and Lok.ico lie;
# its data goes to ./Data there.
run: build
	$(BUILD)/bin/ravo-app

# The suite runs twice: plain, and built with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the test.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DRAVO_SANITIZE=ON -DRAVO_BUILD_BENCH=OFF
	cmake --build $(ASAN) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	ctest --test-dir $(ASAN) --output-on-failure -j$(JOBS)

bench: packages
	@scripts/ensure-packages.sh $(BENCH_PKG)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

artwork:
	cmake --build $(BUILD) --target ravo-artwork
	$(BUILD)/bin/ravo-artwork .
