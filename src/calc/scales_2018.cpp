// Bracket tables of the tax year 2018.
//
// Each row: lower limit of the bracket, tax on a base equal to that limit,
// rate on the part of the base above it. The next row's lower limit is the
// upper limit of the bracket; the last bracket is open.
//
// The published tables are built by adding, row after row, the rate on the
// width of the previous bracket. Most round each row to the cent before
// adding; a few regional tables round the exact running sum instead, and two
// wealth rows differ from both by a cent. Those rows are kept exactly as
// published and marked below; the scale test lists them one by one.

#include "calc/scales_2018.h"

namespace declarix::calc::y2018 {

namespace {

// ---------------------------------------------------------------------------
// Income tax, general base.

// LIRPF art. 63.1.1: state scale. Also the scale of Castilla-La Mancha, and
// of Ceuta, Melilla and non-residents with personal obligation (LIRPF arts.
// 65 and 74: the complementary scale equals the state one for 2018).
constexpr Bracket kState[] = {
    //   lower limit     tax at limit    rate
    {        0.00_eur,       0.00_eur,   9.5_pct},
    {   12'450.00_eur,   1'182.75_eur,  12.0_pct},
    {   20'200.00_eur,   2'112.75_eur,  15.0_pct},
    {   35'200.00_eur,   4'362.75_eur,  18.5_pct},
    {   60'000.00_eur,   8'950.75_eur,  22.5_pct},
};

// Region 1, Andalucía: regional scale for 2018.
constexpr Bracket kAndalucia[] = {
    {        0.00_eur,       0.00_eur,  10.0_pct},
    {   12'450.00_eur,   1'245.00_eur,  12.0_pct},
    {   20'200.00_eur,   2'175.00_eur,  15.0_pct},
    {   28'000.00_eur,   3'345.00_eur,  16.5_pct},
    {   35'200.00_eur,   4'533.00_eur,  19.0_pct},
    {   50'000.00_eur,   7'345.00_eur,  19.5_pct},
    {   60'000.00_eur,   9'295.00_eur,  23.5_pct},
    {  120'000.00_eur,  23'395.00_eur,  25.5_pct},
};

// Region 2, Aragón: regional scale for 2018.
constexpr Bracket kAragon[] = {
    {        0.00_eur,       0.00_eur,  10.0_pct},
    {   12'450.00_eur,   1'245.00_eur,  12.5_pct},
    {   20'200.00_eur,   2'213.75_eur,  15.5_pct},
    {   34'000.00_eur,   4'352.75_eur,  19.0_pct},
    {   50'000.00_eur,   7'392.75_eur,  21.0_pct},
    {   60'000.00_eur,   9'492.75_eur,  22.0_pct},
    {   70'000.00_eur,  11'692.75_eur,  22.5_pct},
    {   90'000.00_eur,  16'192.75_eur,  23.5_pct},
    {  130'000.00_eur,  25'592.75_eur,  24.5_pct},
    {  150'000.00_eur,  30'492.75_eur,  25.0_pct},
};

// Region 3, Principado de Asturias: regional scale for 2018. The taxes from
// 70000 on are the rounded exact running sum (11359.316), as published.
constexpr Bracket kAsturias[] = {
    {        0.00_eur,       0.00_eur,  10.0_pct},
    {   12'450.00_eur,   1'245.00_eur,  12.0_pct},
    {   17'707.20_eur,   1'875.86_eur,  14.0_pct},
    {   33'007.20_eur,   4'017.86_eur,  18.5_pct},
    {   53'407.20_eur,   7'791.86_eur,  21.5_pct},
    {   70'000.00_eur,  11'359.32_eur,  22.5_pct},  // running sum
    {   90'000.00_eur,  15'859.32_eur,  25.0_pct},
    {  175'000.00_eur,  37'109.32_eur,  25.5_pct},
};

// Region 4, Illes Balears: regional scale for 2018.
constexpr Bracket kBaleares[] = {
    {        0.00_eur,       0.00_eur,   9.5_pct},
    {   10'000.00_eur,     950.00_eur,  11.75_pct},
    {   18'000.00_eur,   1'890.00_eur,  14.75_pct},
    {   30'000.00_eur,   3'660.00_eur,  17.75_pct},
    {   48'000.00_eur,   6'855.00_eur,  19.25_pct},
    {   70'000.00_eur,  11'090.00_eur,  22.0_pct},
    {   90'000.00_eur,  15'490.00_eur,  23.0_pct},
    {  120'000.00_eur,  22'390.00_eur,  24.0_pct},
    {  175'000.00_eur,  35'590.00_eur,  25.0_pct},
};

// Region 5, Canarias: regional scale for 2018. The program keeps the limits
// one cent above the published ones (12450.01 ...), so a base equal to the
// published limit plus one cent still falls in the lower bracket; the tax
// differs by at most a cent from the published reading.
constexpr Bracket kCanarias[] = {
    {        0.00_eur,       0.00_eur,   9.5_pct},
    {   12'450.01_eur,   1'182.75_eur,  12.0_pct},
    {   17'707.21_eur,   1'813.61_eur,  14.0_pct},
    {   33'007.21_eur,   3'955.61_eur,  18.5_pct},
    {   53'407.21_eur,   7'729.61_eur,  23.5_pct},
    {   90'000.01_eur,  16'328.92_eur,  24.0_pct},
};

// Region 6, Cantabria: regional scale for 2018.
constexpr Bracket kCantabria[] = {
    {        0.00_eur,       0.00_eur,   9.5_pct},
    {   12'450.00_eur,   1'182.75_eur,  12.0_pct},
    {   20'200.00_eur,   2'112.75_eur,  15.0_pct},
    {   34'000.00_eur,   4'182.75_eur,  18.5_pct},
    {   46'000.00_eur,   6'402.75_eur,  19.5_pct},
    {   60'000.00_eur,   9'132.75_eur,  24.5_pct},
    {   90'000.00_eur,  16'482.75_eur,  25.5_pct},
};

// Region 8, Castilla y León: regional scale for 2018.
constexpr Bracket kCastillaLeon[] = {
    {        0.00_eur,       0.00_eur,   9.5_pct},
    {   12'450.00_eur,   1'182.75_eur,  12.0_pct},
    {   20'200.00_eur,   2'112.75_eur,  14.0_pct},
    {   35'200.00_eur,   4'212.75_eur,  18.5_pct},
    {   53'407.20_eur,   7'581.08_eur,  21.5_pct},
};

// Region 9, Cataluña: regional scale for 2018.
constexpr Bracket kCataluna[] = {
    {        0.00_eur,       0.00_eur,  12.0_pct},
    {   17'707.20_eur,   2'124.86_eur,  14.0_pct},
    {   33'007.20_eur,   4'266.86_eur,  18.5_pct},
    {   53'407.20_eur,   8'040.86_eur,  21.5_pct},
    {  120'000.20_eur,  22'358.36_eur,  23.5_pct},
    {  175'000.20_eur,  35'283.36_eur,  25.5_pct},
};

// Region 10, Extremadura: regional scale for 2018.
constexpr Bracket kExtremadura[] = {
    {        0.00_eur,       0.00_eur,   9.5_pct},
    {   12'450.00_eur,   1'182.75_eur,  12.5_pct},
    {   20'200.00_eur,   2'151.50_eur,  15.5_pct},
    {   24'200.00_eur,   2'771.50_eur,  16.5_pct},
    {   35'200.00_eur,   4'586.50_eur,  20.5_pct},
    {   60'000.00_eur,   9'670.50_eur,  23.5_pct},
    {   80'200.00_eur,  14'417.50_eur,  24.0_pct},
    {   99'200.00_eur,  18'977.50_eur,  24.5_pct},
    {  120'200.00_eur,  24'122.50_eur,  25.0_pct},
};

// Region 11, Galicia: regional scale for 2018.
constexpr Bracket kGalicia[] = {
    {        0.00_eur,       0.00_eur,   9.5_pct},
    {   12'450.00_eur,   1'182.75_eur,  11.75_pct},
    {   20'200.00_eur,   2'093.38_eur,  15.5_pct},
    {   27'700.00_eur,   3'255.88_eur,  17.0_pct},
    {   35'200.00_eur,   4'530.88_eur,  18.5_pct},
    {   47'600.00_eur,   6'824.88_eur,  20.5_pct},
    {   60'000.00_eur,   9'366.88_eur,  22.5_pct},
};

// Region 12, Comunidad de Madrid: regional scale for 2018.
constexpr Bracket kMadrid[] = {
    {        0.00_eur,       0.00_eur,   9.0_pct},
    {   12'450.00_eur,   1'120.50_eur,  11.2_pct},
    {   17'707.20_eur,   1'709.31_eur,  13.3_pct},
    {   33'007.20_eur,   3'744.21_eur,  17.9_pct},
    {   53'407.20_eur,   7'395.81_eur,  21.0_pct},
};

// Region 13, Región de Murcia: regional scale for 2018.
constexpr Bracket kMurcia[] = {
    {        0.00_eur,       0.00_eur,  10.0_pct},
    {   12'450.00_eur,   1'245.00_eur,  12.5_pct},
    {   20'200.00_eur,   2'213.75_eur,  15.5_pct},
    {   34'000.00_eur,   4'352.75_eur,  19.5_pct},
    {   60'000.00_eur,   9'422.75_eur,  23.5_pct},
};

// Region 16, La Rioja: regional scale for 2018.
constexpr Bracket kRioja[] = {
    {        0.00_eur,       0.00_eur,   9.5_pct},
    {   12'450.00_eur,   1'182.75_eur,  11.6_pct},
    {   20'200.00_eur,   2'081.75_eur,  14.6_pct},
    {   35'200.00_eur,   4'271.75_eur,  18.8_pct},
    {   50'000.00_eur,   7'054.15_eur,  19.5_pct},
    {   60'000.00_eur,   9'004.15_eur,  23.5_pct},
    {  120'000.00_eur,  23'104.15_eur,  25.5_pct},
};

// Region 17, Comunitat Valenciana: regional scale for 2018.
constexpr Bracket kValencia[] = {
    {        0.00_eur,       0.00_eur,  10.0_pct},
    {   12'450.00_eur,   1'245.00_eur,  11.0_pct},
    {   17'000.00_eur,   1'745.50_eur,  13.9_pct},
    {   30'000.00_eur,   3'552.50_eur,  18.0_pct},
    {   50'000.00_eur,   7'152.50_eur,  23.5_pct},
    {   65'000.00_eur,  10'677.50_eur,  24.5_pct},
    {   80'000.00_eur,  14'352.50_eur,  25.0_pct},
    {  120'000.00_eur,  24'352.50_eur,  25.5_pct},
};

// Region 21, change of residence: special regime of LIRPF art. 93 (workers
// posted to Spain), general base. The whole tax goes to the state share.
constexpr Bracket kPosted[] = {
    {        0.00_eur,       0.00_eur,  24.0_pct},
    {  600'000.00_eur, 144'000.00_eur,  45.0_pct},
};

// ---------------------------------------------------------------------------
// Income tax, savings base.

// LIRPF art. 66.1.2 (state share) and art. 76 (regional share): each share.
constexpr Bracket kSavingsShare[] = {
    {        0.00_eur,       0.00_eur,   9.5_pct},
    {    6'000.00_eur,     570.00_eur,  10.5_pct},
    {   50'000.00_eur,   5'190.00_eur,  11.5_pct},
};

// LIRPF art. 66.2 and art. 93: the whole savings scale, all of it state
// share (non-residents with personal obligation, posted workers).
constexpr Bracket kSavingsWhole[] = {
    {        0.00_eur,       0.00_eur,  19.0_pct},
    {    6'000.00_eur,   1'140.00_eur,  21.0_pct},
    {   50'000.00_eur,  10'380.00_eur,  23.0_pct},
};

// ---------------------------------------------------------------------------
// Wealth tax. Rates in percent of the part of the base above the limit.

// LIP art. 30: state scale, for every region without a scale of its own.
constexpr Bracket kWealthState[] = {
    {             0.00_eur,          0.00_eur,  0.20_pct},
    {       167'129.45_eur,        334.26_eur,  0.30_pct},
    {       334'252.88_eur,        835.63_eur,  0.50_pct},
    {       668'499.75_eur,      2'506.86_eur,  0.90_pct},
    {     1'336'999.51_eur,      8'523.36_eur,  1.30_pct},
    {     2'673'999.01_eur,     25'904.35_eur,  1.70_pct},
    {     5'347'998.03_eur,     71'362.33_eur,  2.10_pct},
    {    10'695'996.06_eur,    183'670.29_eur,  2.50_pct},
};

// Region 1, Andalucía: regional wealth scale for 2018.
constexpr Bracket kWealthAndalucia[] = {
    {             0.00_eur,          0.00_eur,  0.24_pct},
    {       167'129.45_eur,        401.11_eur,  0.36_pct},
    {       334'252.88_eur,      1'002.75_eur,  0.61_pct},
    {       668'499.75_eur,      3'041.66_eur,  1.09_pct},
    {     1'336'999.51_eur,     10'328.31_eur,  1.57_pct},
    {     2'673'999.01_eur,     31'319.20_eur,  2.06_pct},
    {     5'347'998.03_eur,     86'403.58_eur,  2.54_pct},
    {    10'695'996.06_eur,    222'242.73_eur,  3.03_pct},
};

// Region 3, Principado de Asturias: regional wealth scale for 2018.
constexpr Bracket kWealthAsturias[] = {
    {             0.00_eur,          0.00_eur,  0.22_pct},
    {       167'129.45_eur,        367.68_eur,  0.33_pct},
    {       334'252.88_eur,        919.19_eur,  0.56_pct},
    {       668'499.75_eur,      2'790.97_eur,  1.02_pct},
    {     1'336'999.51_eur,      9'609.67_eur,  1.48_pct},
    {     2'673'999.01_eur,     29'397.26_eur,  1.97_pct},
    {     5'347'998.03_eur,     82'075.05_eur,  2.48_pct},  // running sum
    {    10'695'996.06_eur,    214'705.40_eur,  3.00_pct},
};

// Region 4, Illes Balears: regional wealth scale for 2018. The fourth limit
// is 1,336,739.51 (681,869.75 + 654,869.76, the width the law gives).
constexpr Bracket kWealthBaleares[] = {
    {             0.00_eur,          0.00_eur,  0.28_pct},
    {       170'472.04_eur,        477.32_eur,  0.41_pct},
    {       340'937.94_eur,      1'176.23_eur,  0.69_pct},
    {       681'869.75_eur,      3'528.67_eur,  1.24_pct},  // as published
    {     1'336'739.51_eur,     11'649.06_eur,  1.79_pct},
    {     2'727'479.00_eur,     36'543.30_eur,  2.35_pct},
    {     5'454'958.00_eur,    100'639.06_eur,  2.90_pct},
    {    10'909'915.99_eur,    258'832.84_eur,  3.45_pct},
};

// Region 9, Cataluña: regional wealth scale for 2018.
constexpr Bracket kWealthCataluna[] = {
    {             0.00_eur,          0.00_eur,  0.210_pct},
    {       167'129.45_eur,        350.97_eur,  0.315_pct},
    {       334'252.88_eur,        877.41_eur,  0.525_pct},
    {       668'499.75_eur,      2'632.21_eur,  0.945_pct},
    {     1'336'999.51_eur,      8'949.54_eur,  1.365_pct},  // as published
    {     2'673'999.01_eur,     27'199.58_eur,  1.785_pct},
    {     5'347'998.03_eur,     74'930.46_eur,  2.205_pct},
    {    10'695'996.06_eur,    192'853.82_eur,  2.750_pct},
};

// Region 10, Extremadura: regional wealth scale for 2018 (built on the exact
// running sum).
constexpr Bracket kWealthExtremadura[] = {
    {             0.00_eur,          0.00_eur,  0.30_pct},
    {       167'129.45_eur,        501.39_eur,  0.45_pct},
    {       334'252.88_eur,      1'253.44_eur,  0.75_pct},  // running sum
    {       668'499.75_eur,      3'760.30_eur,  1.35_pct},  // running sum
    {     1'336'999.51_eur,     12'785.04_eur,  1.95_pct},  // running sum
    {     2'673'999.01_eur,     38'856.53_eur,  2.55_pct},
    {     5'347'998.03_eur,    107'043.51_eur,  3.15_pct},
    {    10'695'996.06_eur,    275'505.45_eur,  3.75_pct},
};

// Region 11, Galicia: regional wealth scale for 2018 (built on the exact
// running sum).
constexpr Bracket kWealthGalicia[] = {
    {             0.00_eur,          0.00_eur,  0.24_pct},
    {       167'129.45_eur,        401.11_eur,  0.36_pct},
    {       334'252.88_eur,      1'002.76_eur,  0.61_pct},  // running sum
    {       668'499.75_eur,      3'041.66_eur,  1.09_pct},  // running sum
    {     1'336'999.51_eur,     10'328.31_eur,  1.57_pct},
    {     2'673'999.01_eur,     31'319.20_eur,  2.06_pct},
    {     5'347'998.03_eur,     86'403.58_eur,  2.54_pct},
    {    10'695'996.06_eur,    222'242.73_eur,  3.03_pct},
};

// Region 13, Región de Murcia: regional wealth scale for 2018. The first rate
// is 0.24 % (167,129.45 x 0.24 % = 401.11, the tax of the next row).
constexpr Bracket kWealthMurcia[] = {
    {             0.00_eur,          0.00_eur,  0.24_pct},
    {       167'129.45_eur,        401.11_eur,  0.36_pct},
    {       334'252.88_eur,      1'002.75_eur,  0.60_pct},
    {       668'499.75_eur,      3'008.23_eur,  1.08_pct},
    {     1'336'999.51_eur,     10'228.03_eur,  1.56_pct},
    {     2'673'999.01_eur,     31'085.22_eur,  2.04_pct},
    {     5'347'998.03_eur,     85'634.80_eur,  2.52_pct},
    {    10'695'996.06_eur,    220'404.35_eur,  3.00_pct},
};

// Region 17, Comunitat Valenciana: regional wealth scale for 2018.
constexpr Bracket kWealthValencia[] = {
    {             0.00_eur,          0.00_eur,  0.25_pct},
    {       167'129.45_eur,        417.82_eur,  0.37_pct},
    {       334'252.88_eur,      1'036.18_eur,  0.62_pct},
    {       668'499.75_eur,      3'108.51_eur,  1.12_pct},
    {     1'336'999.51_eur,     10'595.71_eur,  1.62_pct},
    {     2'673'999.01_eur,     32'255.10_eur,  2.12_pct},
    {     5'347'998.03_eur,     88'943.88_eur,  2.62_pct},
    {    10'695'996.06_eur,    229'061.43_eur,  3.12_pct},
};

// ---------------------------------------------------------------------------
// The scales by the program's names.

constexpr Scale kCuo00{"F_CUO00", kState, "LIRPF art. 63.1.1, state scale"};
constexpr Scale kCuo01{"F_CUO01", kAndalucia, "Andalucia, regional scale 2018"};
constexpr Scale kCuo02{"F_CUO02", kAragon, "Aragon, regional scale 2018"};
constexpr Scale kCuo03{"F_CUO03", kAsturias, "Asturias, regional scale 2018"};
constexpr Scale kCuo04{"F_CUO04", kBaleares, "Illes Balears, regional scale 2018"};
constexpr Scale kCuo05{"F_CUO05", kCanarias, "Canarias, regional scale 2018"};
constexpr Scale kCuo06{"F_CUO06", kCantabria, "Cantabria, regional scale 2018"};
constexpr Scale kCuo07{"F_CUO07", kState, "Castilla-La Mancha, regional scale 2018 (= state)"};
constexpr Scale kCuo08{"F_CUO08", kCastillaLeon, "Castilla y Leon, regional scale 2018"};
constexpr Scale kCuo09{"F_CUO09", kCataluna, "Cataluna, regional scale 2018"};
constexpr Scale kCuo10{"F_CUO10", kExtremadura, "Extremadura, regional scale 2018"};
constexpr Scale kCuo11{"F_CUO11", kGalicia, "Galicia, regional scale 2018"};
constexpr Scale kCuo12{"F_CUO12", kMadrid, "Madrid, regional scale 2018"};
constexpr Scale kCuo13{"F_CUO13", kMurcia, "Murcia, regional scale 2018"};
constexpr Scale kCuo16{"F_CUO16", kRioja, "La Rioja, regional scale 2018"};
constexpr Scale kCuo17{"F_CUO17", kValencia, "Comunitat Valenciana, regional scale 2018"};
constexpr Scale kCuo20{"F_CUO20", kState, "LIRPF arts. 65 and 74, complementary scale (= state)"};
constexpr Scale kCuo21{"F_CUO21", kPosted, "LIRPF art. 93, posted workers"};

constexpr Scale kSavingsShareScale{"AHORRO", kSavingsShare, "LIRPF arts. 66.1.2 and 76"};
constexpr Scale kSavingsWholeScale{"AHORRO20", kSavingsWhole, "LIRPF arts. 66.2 and 93"};

constexpr Scale kPat00{"PATRIMONIO", kWealthState, "LIP art. 30, state scale"};
constexpr Scale kPat01{"PATRIMONIO01", kWealthAndalucia, "Andalucia, wealth scale 2018"};
constexpr Scale kPat03{"PATRIMONIO03", kWealthAsturias, "Asturias, wealth scale 2018"};
constexpr Scale kPat04{"PATRIMONIO04", kWealthBaleares, "Illes Balears, wealth scale 2018"};
constexpr Scale kPat09{"PATRIMONIO09", kWealthCataluna, "Cataluna, wealth scale 2018"};
constexpr Scale kPat10{"PATRIMONIO10", kWealthExtremadura, "Extremadura, wealth scale 2018"};
constexpr Scale kPat11{"PATRIMONIO11", kWealthGalicia, "Galicia, wealth scale 2018"};
constexpr Scale kPat13{"PATRIMONIO13", kWealthMurcia, "Murcia, wealth scale 2018"};
constexpr Scale kPat17{"PATRIMONIO17", kWealthValencia, "Comunitat Valenciana, wealth scale 2018"};

constexpr const Scale* kAll[] = {
    &kCuo00, &kCuo01, &kCuo02, &kCuo03, &kCuo04, &kCuo05, &kCuo06, &kCuo07, &kCuo08,
    &kCuo09, &kCuo10, &kCuo11, &kCuo12, &kCuo13, &kCuo16, &kCuo17, &kCuo20, &kCuo21,
    &kSavingsShareScale, &kSavingsWholeScale,
    &kPat00, &kPat01, &kPat03, &kPat04, &kPat09, &kPat10, &kPat11, &kPat13, &kPat17,
};

}  // namespace

const Scale& StateScale() { return kCuo00; }

const Scale* RegionalScale(int region) {
  switch (region) {
    case 1: return &kCuo01;
    case 2: return &kCuo02;
    case 3: return &kCuo03;
    case 4: return &kCuo04;
    case 5: return &kCuo05;
    case 6: return &kCuo06;
    case 7: return &kCuo07;
    case 8: return &kCuo08;
    case 9: return &kCuo09;
    case 10: return &kCuo10;
    case 11: return &kCuo11;
    case 12: return &kCuo12;
    case 13: return &kCuo13;
    case 16: return &kCuo16;
    case 17: return &kCuo17;
    case 18:
    case 19:
    case 20: return &kCuo20;
    case 21: return &kCuo21;
    default: return nullptr;  // 14, 15 and unknown codes: no regional scale
  }
}

bool WholeTaxToState(int region) { return region == 20 || region == 21; }

bool SpecialScaleOnly(int region) { return region == 21; }

const Scale& StateSavingsScale(int region) {
  return WholeTaxToState(region) ? kSavingsWholeScale : kSavingsShareScale;
}

const Scale* RegionalSavingsScale(int region) {
  return WholeTaxToState(region) ? nullptr : &kSavingsShareScale;
}

const Scale& WealthScale(int region) {
  switch (region) {
    case 1: return kPat01;
    case 3: return kPat03;
    case 4: return kPat04;
    case 9: return kPat09;
    case 10: return kPat10;
    case 11: return kPat11;
    case 13: return kPat13;
    case 17: return kPat17;
    default: return kPat00;  // 2, 5, 6, 7, 8, 12, 16 and all others
  }
}

std::span<const Scale* const> AllScales() { return kAll; }

int RegionalDeductionCount(int region) {
  switch (region) {
    case 16: return 7;
    case 6:
    case 13: return 9;
    case 4:
    case 9: return 11;
    case 10: return 12;
    case 7:
    case 11:
    case 12: return 13;
    case 1:
    case 3: return 15;
    case 5: return 16;
    case 2: return 18;
    case 8: return 20;
    case 17: return 27;
    default: return 0;
  }
}

Money WealthExemptMinimum(int region, char disability, bool real_obligation) {
  if (real_obligation) return kWealthGeneralExemptMinimum;
  switch (region) {
    case 2: return 400'000.00_eur;  // Aragón
    case 9: return 500'000.00_eur;  // Cataluña
    case 10:                        // Extremadura, by disability
      if (disability == '3') return 800'000.00_eur;
      if (disability == '1' || disability == '2') return 600'000.00_eur;
      return 500'000.00_eur;
    case 17:                        // Comunitat Valenciana, by disability
      return disability == '3' ? 1'000'000.00_eur : 600'000.00_eur;
    default: return kWealthGeneralExemptMinimum;
  }
}

WealthBonus RegionalWealthBonus(int region) {
  switch (region) {
    case 12: return WealthBonus::kWhole;
    case 16: return WealthBonus::kRioja;
    case 2:
    case 3:
    case 4:
    case 9: return WealthBonus::kDeclaredCapped;
    default: return WealthBonus::kNone;
  }
}

}  // namespace declarix::calc::y2018
