# The two commands of the README: `make run` and `make test`.
.PHONY: run test deps dev bench package check-format fuzz-build fuzz clean

deps:
	@bash scripts/install-deps.sh

# Builds the program and starts it.
run: deps
	cmake --preset release >/dev/null
	cmake --build --preset release --target meterlyn
	bash scripts/run.sh build/release/src/meterlyn

# Builds with warnings as errors and address+undefined sanitizers, then runs every test.
test: deps
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize

# Faster everyday build and test, without sanitizers.
dev: deps
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev

bench: deps
	cmake --preset release -DMETERLYN_BENCH=ON >/dev/null
	cmake --build --preset release
	for b in build/release/bench/bench_*; do "$$b"; done

# The Debian package (release build, prefix /usr, dependencies from dpkg-shlibdeps), checked with
# lintian: build/package/meterlyn_<version>_<arch>.deb.
package: deps
	cmake --preset package
	cmake --build --preset package
	cpack --preset package
	lintian --info build/package/meterlyn_*.deb

# Lists the C++ files that differ from .clang-format; changes nothing.
check-format: deps
	bash scripts/check-format.sh

# Builds the libFuzzer targets (clang, address+undefined sanitizers) apart from the normal build,
# without running them: CI uses it so that a change to the readers cannot break them unseen.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build/fuzz

# Runs every fuzz target at once for FUZZ_TIME seconds, each on its corpus and seeds; crashes land
# in build/fuzz/artifacts/. Logs and journals are fuzzed on /dev/shm, where a sync costs nothing.
# The theme target keeps Qt's font caches for the whole run, which leak detection would report.
FUZZ_TIME ?= 600
FUZZ_TARGETS = package:16384 http:70000 metafile:16384 theme:65536 usagelog:65536 config:65536
fuzz: fuzz-build
	mkdir -p build/fuzz/artifacts
	pids=""; for target in $(FUZZ_TARGETS); do \
		t=$${target%%:*}; len=$${target##*:}; mkdir -p fuzz/corpus-$$t; \
		extra=""; asan=""; [ $$t = theme ] && extra="-detect_leaks=0" && asan="detect_leaks=0"; \
		TMPDIR=/dev/shm ASAN_OPTIONS=$$asan LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
			nice build/fuzz/fuzz_$$t -max_total_time=$(FUZZ_TIME) -max_len=$$len -timeout=10 \
			$$extra -artifact_prefix=build/fuzz/artifacts/ fuzz/corpus-$$t fuzz/seeds/$$t \
			> build/fuzz/fuzz_$$t.log 2>&1 & pids="$$pids $$!"; \
	done; ok=0; for p in $$pids; do wait $$p || ok=1; done; \
	for target in $(FUZZ_TARGETS); do t=$${target%%:*}; printf '%s: ' $$t; \
		grep -E '^Done|^#[0-9]+.*DONE' build/fuzz/fuzz_$$t.log | tail -1; done; exit $$ok

clean:
	rm -rf build
