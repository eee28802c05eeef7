# The two commands of this project: `make run` and `make test`.
BUILD     ?= build
ASAN      ?= build-asan
JOBS      ?= $(shell nproc)
# The statistics draw with Qt Charts, whose CMake package asks for the
# OpenGL module's without depending on the package that holds it.
BUILD_PKG := cmake make g++ qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libsqlite3-dev \
             libfontconfig-dev fonts-liberation2 pkg-config libexiv2-dev
# The crash test traces SQLite's statements; the storage tests hold a lock
# with the sqlite3 shell.
TEST_PKG  := libsqlite3-dev sqlite3
CONFIGURE  = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
BENCH_PKG := libjpeg-turbo-progs libvips-tools xvfb
# The manual page is made from --help; the metainfo and the package are
# checked as Debian does.
DEB_PKG   := help2man appstream dpkg-dev lintian

.PHONY: run test build packages bench artwork deb

packages:
	@scripts/ensure-packages.sh $(BUILD_PKG)

# The program users get carries no fault injection: the crash-test program
# is configured only by `make test`.
build: packages
	$(CONFIGURE) -DRAVO_CRASH_TESTS=OFF -DRAVO_BUILD_BENCH=OFF
	cmake --build $(BUILD) -j$(JOBS)

# The program runs in the repository root, where images/ and Lok.ico lie;
# its data goes to ./Data there.
run: build
	$(BUILD)/bin/ravo-app

# The suite runs twice: plain, and built with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the test. The plain run
# also builds the Debian package, which tst_DebPackage unpacks and runs.
# GCC 12's LeakSanitizer guesses the bounds of a thread's TLS blocks of
# loaded plugins' libraries (the JPEG library's, say) from a header that
# today's glibc no longer writes: where the heap happens to place such a
# block 16 bytes into a page, it reads an impossible range and its tracer
# dies at exit, in whichever program. Without the guess it can only report
# more, never less: memory that such a block alone holds would show as a
# leak. Programs that the tests start inherit the options.
test: packages
	@scripts/ensure-packages.sh $(TEST_PKG) $(DEB_PKG)
	$(CONFIGURE) -DRAVO_CRASH_TESTS=ON -DRAVO_BUILD_BENCH=OFF -DRAVO_PACKAGE=ON
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && cpack -G DEB
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DRAVO_SANITIZE=ON -DRAVO_BUILD_BENCH=OFF -DRAVO_CRASH_TESTS=ON
	cmake --build $(ASAN) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	ctest --test-dir $(ASAN) --output-on-failure -j$(JOBS)

bench: packages
	@scripts/ensure-packages.sh $(BENCH_PKG)
	$(CONFIGURE) -DRAVO_CRASH_TESTS=OFF -DRAVO_BUILD_BENCH=ON
	cmake --build $(BUILD) -j$(JOBS)
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

# The package lands in $(BUILD)/ravo-app_<version>_<arch>.deb.
deb: packages
	@scripts/ensure-packages.sh $(DEB_PKG)
	$(CONFIGURE) -DRAVO_CRASH_TESTS=OFF -DRAVO_BUILD_BENCH=OFF -DRAVO_PACKAGE=ON
	cmake --build $(BUILD) -j$(JOBS)
	cd $(BUILD) && cpack -G DEB

artwork:
	cmake --build $(BUILD) --target ravo-artwork
	$(BUILD)/bin/ravo-artwork .
