// The percentile the benchmarks report their samples by (p50, p99, the largest).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The sample nearest to fraction `p` (0..1) of the way through the sorted samples; 0 for none.
inline double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}
