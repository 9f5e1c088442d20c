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

# Runs the fuzz targets at once for FUZZ_TIME seconds; crashes land in build/fuzz/artifacts/.
FUZZ_TIME ?= 600
fuzz: fuzz-build
	mkdir -p fuzz/corpus-package fuzz/corpus-http fuzz/corpus-metafile build/fuzz/artifacts
	nice build/fuzz/fuzz_package -max_total_time=$(FUZZ_TIME) -max_len=16384 \
		-artifact_prefix=build/fuzz/artifacts/ fuzz/corpus-package fuzz/seeds/package & p=$$!; \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		nice build/fuzz/fuzz_metafile -max_total_time=$(FUZZ_TIME) -max_len=16384 -timeout=10 \
		-artifact_prefix=build/fuzz/artifacts/ fuzz/corpus-metafile fuzz/seeds/metafile & m=$$!; \
	nice build/fuzz/fuzz_http -max_total_time=$(FUZZ_TIME) -max_len=70000 \
		-artifact_prefix=build/fuzz/artifacts/ fuzz/corpus-http fuzz/seeds/http; h=$$?; \
	wait $$p && wait $$m && [ $$h -eq 0 ]

clean:
	rm -rf build
