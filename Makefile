# Two commands do all set-up on a fresh Debian machine:
#   make run    build (Release) and start the program on ./RENTA18
#   make test   build and run every test
# Both install the Debian packages they need first (idempotent).

BUILD      ?= build
FUZZBUILD  ?= build-fuzz
DATA       ?= $(CURDIR)/RENTA18
JOBS       ?= $(shell nproc)
FUZZ_SECS  ?= 5

# Packages: compiler and build, PDF library, tests, terminal, independent file
# readers (PDF text too), fuzzing.
PACKAGES = g++ cmake ninja-build pkg-config libncurses-dev libhpdf-dev libgtest-dev libgmock-dev \
           libbenchmark-dev tmux python3 python3-dbfread python3-dbf libdbd-xbase-perl \
           poppler-utils clang libclang-rt-dev locales strace

.PHONY: all deps build run test fuzz bench soak crash package install clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=""; [ "$$(id -u)" = 0 ] || SUDO=sudo; \
	  $$SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq $$missing; \
	fi

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The data directory is created and filled with the delivered files on first use.
run: build
	$(BUILD)/declarix install $(DATA)
	$(BUILD)/declarix --data $(DATA)

$(FUZZBUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DDECLARIX_FUZZ=ON -DDECLARIX_TESTS=OFF -DDECLARIX_BENCH=OFF

# Each fuzz target runs for FUZZ_SECS seconds from its seed corpus.
fuzz: deps $(FUZZBUILD)/build.ninja
	@targets=$$(ls fuzz/*_fuzz.cpp 2>/dev/null | xargs -rn1 basename | sed 's/\.cpp$$//'); \
	for t in $$targets; do cmake --build $(FUZZBUILD) -j $(JOBS) --target $$t || exit 1; done; \
	for t in $$targets; do \
	  corpus=$(FUZZBUILD)/corpus/$$t; mkdir -p $$corpus; \
	  [ -d fuzz/seeds/$$t ] && cp -n fuzz/seeds/$$t/* $$corpus/ 2>/dev/null; \
	  echo "fuzz: $$t for $(FUZZ_SECS)s"; \
	  $(FUZZBUILD)/$$t -max_total_time=$(FUZZ_SECS) -rss_limit_mb=2048 $$corpus >$(FUZZBUILD)/$$t.log 2>&1 \
	    || { tail -40 $(FUZZBUILD)/$$t.log; exit 1; }; \
	done

test: build fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# 8 workstations (processes) doing mixed work on one directory for a few
# minutes, then the checks (lost updates, duplicate numbers, marks, indexes).
SOAK_SECS ?= 180
soak: build
	cmake --build $(BUILD) -j $(JOBS) --target declarix_soak
	$(BUILD)/declarix_soak --workers 8 --seconds $(SOAK_SECS)

# Every crash point of the main operations (make test runs a quick set).
crash: build
	/usr/bin/python3 tests/crash/crash_sweep.py --all --declarix $(BUILD)/declarix --driver $(BUILD)/crash_driver

# A Debian package of the program (declarix_VERSION_ARCH.deb in $(BUILD)).
package: build
	cd $(BUILD) && cpack -G DEB

# Installs under PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: build
	@for b in $(BUILD)/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(FUZZBUILD)
