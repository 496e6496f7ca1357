// Weka's J48 on the fold files bench_decision_tree --folds writes: per fold, the training time
// (best of the rounds, after rounds of warming the JVM on every fold), the time to classify
// each held-out instance, and the accuracy; processor time of the thread, as the tree's side.
// Usage: java -cp weka.jar:DIR J48Folds FOLD_DIR FOLDS ROUNDS [J48 options...]
import java.lang.management.ManagementFactory;
import java.lang.management.ThreadMXBean;
import weka.classifiers.trees.J48;
import weka.core.Instances;
import weka.core.converters.ConverterUtils.DataSource;

public class J48Folds {
    public static void main(String[] args) throws Exception {
        String dir = args[0];
        int folds = Integer.parseInt(args[1]);
        int rounds = Integer.parseInt(args[2]);
        String[] options = java.util.Arrays.copyOfRange(args, 3, args.length);
        ThreadMXBean clock = ManagementFactory.getThreadMXBean();
        Instances[] train = new Instances[folds];
        Instances[] test = new Instances[folds];
        for (int k = 0; k < folds; ++k) {
            train[k] = DataSource.read(dir + "/fold" + k + "-train.arff");
            train[k].setClassIndex(train[k].numAttributes() - 1);
            test[k] = DataSource.read(dir + "/fold" + k + "-test.arff");
            test[k].setClassIndex(test[k].numAttributes() - 1);
        }
        double trainSum = 0, classifySum = 0;
        long right = 0, all = 0;
        for (int pass = 0; pass < 2; ++pass) {
            // Pass 0 warms the JVM on every fold; pass 1 measures.
            trainSum = classifySum = 0;
            right = all = 0;
            for (int k = 0; k < folds; ++k) {
                double bestTrain = Double.MAX_VALUE, bestClassify = Double.MAX_VALUE;
                J48 tree = null;
                for (int r = 0; r < rounds; ++r) {
                    J48 t = new J48();
                    t.setOptions(options.clone());
                    long start = clock.getCurrentThreadCpuTime();
                    t.buildClassifier(train[k]);
                    bestTrain = Math.min(bestTrain, (clock.getCurrentThreadCpuTime() - start) / 1e6);
                    tree = t;
                }
                long foldRight = 0;
                for (int r = 0; r < rounds; ++r) {
                    foldRight = 0;
                    long start = clock.getCurrentThreadCpuTime();
                    for (int i = 0; i < test[k].numInstances(); ++i)
                        if (tree.classifyInstance(test[k].instance(i)) == test[k].instance(i).classValue()) ++foldRight;
                    bestClassify = Math.min(bestClassify, (clock.getCurrentThreadCpuTime() - start) / 1e6);
                }
                trainSum += bestTrain;
                classifySum += bestClassify;
                right += foldRight;
                all += test[k].numInstances();
                if (pass == 1)
                    System.out.printf("fold %d  train %8.2f ms  classify %7.3f us/instance  accuracy %6.2f %%%n", k, bestTrain,
                                      1e3 * bestClassify / test[k].numInstances(),
                                      100.0 * foldRight / test[k].numInstances());
            }
        }
        System.out.printf("J48 mean train %.2f ms  classify %.3f us/instance  accuracy %.2f %%%n", trainSum / folds,
                          1e3 * classifySum / all, 100.0 * right / all);
    }
}
