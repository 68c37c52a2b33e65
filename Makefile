# Every target installs what it needs first (scripts/install-deps, a group per target), so a fresh
# Debian machine needs nothing else; `make demo` and `make test` install no cross compiler, wine or
# clang.
JOBS ?= $(shell nproc)
# The builds' own makes run inside this one: which folder they work in is no news.
MAKEFLAGS += --no-print-directory

.PHONY: all deps deps-bench deps-win32 deps-fuzz deps-web build test test-portable test-asan test-tsan test-debug test-win32 web-libraries web-page test-web serve-web bench bench-web fuzz clean

all: build

deps:
	@scripts/install-deps
# After the Linux group, so that two installs never run at once under make -j.
deps-bench deps-win32 deps-fuzz deps-web: deps-%: deps
	@scripts/install-deps $*

# configure-and-build PRESET BUILD_DIR: the configure step says nothing unless it fails or warns;
# the first one says where the build goes.
define configure-and-build
@[ -f $(2)/CMakeCache.txt ] || echo "configuring $(2)/ (cmake --preset $(1))"
@cmake --preset $(1) >/dev/null
@cmake --build --preset $(1) -j $(JOBS)
endef

# test-with-summary PRESET BUILD_DIR [CTEST ARGUMENTS]: ctest's own report, then one line for
# each reason tests were skipped for; the status is ctest's.
define test-with-summary
@status=0; ctest --preset $(1) $(3) || status=$$?; scripts/skipped-tests $(2); exit $$status
endef

build: deps
	$(call configure-and-build,default,build)

test: build
	$(call test-with-summary,default,build)

# The package's suite and the X backend's pictures once more with every processor-specific fast
# path switched off, so that the portable ones are tested on a machine that would choose others.
test-portable: build
	@QV_DISABLE=all ctest --preset default -L package_tests
	@QV_DISABLE=all ctest --preset default -R 'X11Backend'

# Static pattern: a plain pattern rule would not apply to these phony targets.
test-asan test-tsan test-debug: test-%: deps
	$(call configure-and-build,$*,build-$*)
	$(call test-with-summary,$*,build-$*)

# The 32-bit PE modules, programs and tests from the cross compiler, the tests run under wine;
# then the Linux build's tests of that build: its programs in real windows, driven under wine on an
# Xvfb, and its modules read from here (QvpkgPe*), which skip while the build is absent.
test-win32: deps-win32
	$(call configure-and-build,win32,build-win32)
	$(call test-with-summary,win32,build-win32)
	$(call configure-and-build,default,build)
	$(call test-with-summary,default,build,-R 'UnderWine|QvpkgPe')

# FreeType, libpng and zlib for the WebAssembly build, from Debian's sources once, into
# build-web/libraries/.
web-libraries: deps-web
	@JOBS=$(JOBS) scripts/web-libraries build-web/libraries

# The board's page alone, in build-web/quorventa-web/.
web-page: web-libraries
	@[ -f build-web/CMakeCache.txt ] || echo "configuring build-web/ (cmake --preset web)"
	@cmake --preset web >/dev/null
	@cmake --build --preset web -j $(JOBS) --target ledboard

# The WebAssembly build and its portable suites under node, then its page in headless Chromium,
# whose pictures are compared with the Linux build's.
test-web: web-libraries
	$(call configure-and-build,web,build-web)
	$(call configure-and-build,default,build)
	$(call test-with-summary,web,build-web)

# The page on http://127.0.0.1:$(PORT)/ until Ctrl-C; PORT=0 takes a free port.
PORT ?= 8080
serve-web: web-page
	@scripts/serve-web --port $(PORT) build-web/quorventa-web

# Each figure beside its floor; a short minimum time keeps the whole run to a minute or two.
# The X figures on a private Xvfb, so that they do not depend on the desktop the command runs on;
# the marquee's system calls per step counted under strace. The rebuilds once more with the
# portable row writers alone, which the vector sets must beat by 1.3x to stay. Then the web page's
# CPU in headless Chromium (bench-web).
bench: deps-bench
	$(call configure-and-build,default,build)
	@xvfb-run -a build/bin/quorventa_bench --benchmark_min_time=0.2
	@echo "The rebuilds with QV_DISABLE=all, the portable row writers alone:"
	@QV_DISABLE=all xvfb-run -a build/bin/quorventa_bench --benchmark_filter='BM_Rebuild' --benchmark_min_time=0.2
	@bench/step-syscalls build/bin/quorventa_bench
	@$(MAKE) bench-web

# Headless Chromium's CPU time for the board's page beside a bare page that puts the same picture
# on every animation frame.
bench-web: web-page
	@node bench/web/PageCpuBench.js build-web/quorventa-web

# Every fuzz target, all at once, for FUZZ_SECONDS each on its seeds in fuzz/corpus/<target>. New
# inputs grow build-fuzz/corpus/<target>; an input that fails, or takes more than 10 s, is kept as
# fuzz/findings/<target>-*, and the rule fails after every target has ended.
FUZZ_SECONDS ?= 30
FUZZ_TARGETS := $(patsubst fuzz/fuzz_%.cpp,%,$(wildcard fuzz/fuzz_*.cpp))

fuzz: deps-fuzz
	$(call configure-and-build,fuzz,build-fuzz)
	@mkdir -p fuzz/findings
	@for target in $(FUZZ_TARGETS); do \
	  mkdir -p build-fuzz/corpus/$$target; \
	  build-fuzz/bin/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	    -artifact_prefix=fuzz/findings/$$target- build-fuzz/corpus/$$target fuzz/corpus/$$target \
	    >build-fuzz/fuzz_$$target.log 2>&1 & \
	  echo $$! >build-fuzz/fuzz_$$target.pid; \
	done; \
	status=0; for target in $(FUZZ_TARGETS); do \
	  log=build-fuzz/fuzz_$$target.log; \
	  if wait $$(cat build-fuzz/fuzz_$$target.pid); then \
	    echo "fuzz_$$target: $$(tail -n 1 $$log)"; \
	  else \
	    tail -n 40 $$log; echo "fuzz_$$target failed; its input is in fuzz/findings/"; status=1; \
	  fi; \
	done; exit $$status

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
	rm -rf build build-debug build-asan build-tsan build-fuzz build-win32 build-web
