# Every target installs what is missing first, so a fresh Debian machine needs nothing else.
JOBS ?= $(shell nproc)

.PHONY: all deps build test test-asan test-tsan test-debug test-win32 bench fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

test: build
	@ctest --preset default

# Static pattern: a plain pattern rule would not apply to these phony targets.
test-asan test-tsan test-debug: test-%: deps
	@cmake --preset $* >/dev/null
	@cmake --build --preset $* -j $(JOBS)
	@ctest --preset $*

# The 32-bit PE modules, programs and tests from the cross compiler, the tests run under wine;
# then the Linux build's tests of that build: its programs in real windows, driven under wine on an
# Xvfb, and its modules read from here (QvpkgPe*), which skip while the build is absent.
test-win32: deps
	@cmake --preset win32 >/dev/null
	@cmake --build --preset win32 -j $(JOBS)
	@ctest --preset win32
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)
	@ctest --preset default -R 'UnderWine|QvpkgPe'

# Each figure beside its floor; a short minimum time keeps the whole run to a minute or two.
# The X figures on a private Xvfb, so that they do not depend on the desktop the command runs on;
# the marquee's system calls per step counted under strace. The rebuilds once more with the
# portable row writers alone, which the vector sets must beat by 1.3x to stay.
bench: build
	@xvfb-run -a build/bin/quorventa_bench --benchmark_min_time=0.2
	@echo "The rebuilds with QV_DISABLE=all, the portable row writers alone:"
	@QV_DISABLE=all xvfb-run -a build/bin/quorventa_bench --benchmark_filter='BM_Rebuild' --benchmark_min_time=0.2
	@bench/step-syscalls build/bin/quorventa_bench

# Every fuzz target for FUZZ_SECONDS on its seeds in fuzz/corpus/<target>. New inputs grow
# build-fuzz/corpus/<target>; an input that fails is kept as fuzz/findings/<target>-*.
FUZZ_SECONDS ?= 30
FUZZ_TARGETS := $(notdir $(wildcard fuzz/corpus/*))

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@mkdir -p fuzz/findings
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$target; \
	  log=build-fuzz/fuzz_$$target.log; \
	  if build-fuzz/bin/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=fuzz/findings/$$target- \
	       build-fuzz/corpus/$$target fuzz/corpus/$$target >$$log 2>&1; then \
	    echo "fuzz_$$target: $$(tail -n 1 $$log)"; \
	  else \
	    tail -n 40 $$log; echo "fuzz_$$target failed; its input is in fuzz/findings/"; exit 1; \
	  fi; \
	done

# The marquee in this terminal until q or Ctrl-C; without a terminal, one cycle of it in demo.gif.
.PHONY: demo
demo: build
	@if [ -t 0 ] && [ -t 1 ]; then \
	  build/bin/quorventa play; \
	else \
	  build/bin/quorventa render --led-size 4 --columns 64 --out demo.gif && \
	  echo "demo: no terminal here, so the marquee went to $(CURDIR)/demo.gif"; \
	fi

# Modules, headers, tools and the CMake package configuration under PREFIX.
PREFIX ?= /usr/local
.PHONY: install
install: build
	@cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-debug build-asan build-tsan build-fuzz build-win32
