# The two commands of this project: `make run` and `make test`.
BUILD     ?= build
JOBS      ?= $(shell nproc)
BUILD_PKG := cmake make g++ qt6-base-dev libqt6sql6-sqlite fonts-liberation2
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

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

bench: packages
	@scripts/ensure-packages.sh $(BENCH_PKG)
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

artwork:
	cmake --build $(BUILD) --target ravo-artwork
	$(BUILD)/bin/ravo-artwork .
