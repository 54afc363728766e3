# Writes a deterministic stream of n calculator tokens (awk -v n=N):
# numbers from 0.01 to 99.99 and the four operators, with the stack held
# between 2 and 12 values. Of the numbers, one in eight is below one,
# written with its leading 0; one in eight is padded with zeros to the
# longest line, 18 characters; one in eight is negative, written with a bare
# "-"; one in eight is a zero, in one of the ways programs print it. One
# operator in four has white space after it. "/" only follows a number that
# is not zero, so its divisor is never zero. No token ends the run early.
# A linear congruential generator; its low bits repeat quickly, so only the
# high ones are used.
function next_random() {
	seed = (seed * 1103515245 + 12345) % 2147483648
	return int(seed / 65536)
}

function number(    kind, text) {
	kind = next_random() % 8
	if (kind == 0)
		return sprintf("0.%02d", 1 + next_random() % 99)
	if (kind == 3)
		return zeros[next_random() % 4]
	text = sprintf("%s%d.%02d", kind == 2 ? "-" : "", 1 + next_random() % 99, next_random() % 100)
	while (kind == 1 && length(text) < 18)
		text = text "0"
	return text
}

BEGIN {
	seed = 1
	depth = 0
	divisor = 0
	split("0| 0|    0.00|-0", zeros, "|")
	zeros[0] = zeros[4]
	split(" |\t| \r", after, "|")
	for (i = 0; i < n; i++) {
		push = depth < 2 || (depth < 12 && next_random() % 2 == 0)
		if (push) {
			token = number()
			print token
			depth++
			divisor = token + 0 != 0
		} else {
			token = substr("+-*/", 1 + next_random() % (divisor ? 4 : 3), 1)
			print token (next_random() % 4 == 0 ? after[1 + next_random() % 3] : "")
			depth--
			divisor = 0
		}
	}
}
